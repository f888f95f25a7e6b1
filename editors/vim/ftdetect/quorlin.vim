" Quorlin page-description scripts
autocmd BufRead,BufNewFile *.qs,*.quorlin setfiletype quorlin
