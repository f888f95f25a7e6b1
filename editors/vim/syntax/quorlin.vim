" Vim syntax file
" Language: Quorlin page-description scripts
" Install: copy syntax/ and ftdetect/ into ~/.vim/ (or a pack's start folder).

if exists("b:current_syntax")
  finish
endif

" Keywords and names ignore letter case.
syntax case ignore

syntax keyword quorlinStatement NEWPAGE SETFONT TEXT PARAGRAPH SETLINESTYLE LINE RECTANGLE CIRCLE
syntax keyword quorlinStatement SETCOLOR SETFILLCOLOR SETSTROKECOLOR PICTURE VAR
syntax keyword quorlinFunction LOADFONT TEXTWIDTH TEXTCLIP TRIM PAGEWIDTH PAGEHEIGHT INCLUDE FIXED AMOUNT ROUND
syntax keyword quorlinConstant TRUE FALSE PAGE_WIDTH PAGE_HEIGHT PAGE_CENTRE

" Numbers: digits and points; colours: '#' and hexadecimal digits.
syntax match quorlinNumber "\<\d[0-9.]*"
syntax match quorlinColor "#\x*"

" Strings with their escapes: \" \\ \n \t and three decimal digits.
syntax match quorlinEscape contained "\\\(\d\d\d\|.\|$\)"
syntax region quorlinString matchgroup=quorlinQuote start=+"+ skip=+\\\\\|\\"+ end=+"+ contains=quorlinEscape

" Comments are braces, and they nest.
syntax region quorlinComment start="{" end="}" contains=quorlinComment,quorlinTodo
syntax keyword quorlinTodo contained TODO FIXME XXX

syntax match quorlinOperator "[-+*/=]"

" Brackets, commas and semicolons (quotes are marked inside the string region).
syntax match quorlinDelimiter "[(),;]"

highlight default link quorlinStatement Statement
highlight default link quorlinFunction Function
highlight default link quorlinConstant Constant
highlight default link quorlinNumber Number
highlight default link quorlinColor Number
highlight default link quorlinString String
highlight default link quorlinEscape SpecialChar
highlight default link quorlinComment Comment
highlight default link quorlinTodo Todo
highlight default link quorlinOperator Operator
highlight default link quorlinDelimiter Delimiter
highlight default link quorlinQuote Delimiter

let b:current_syntax = "quorlin"
