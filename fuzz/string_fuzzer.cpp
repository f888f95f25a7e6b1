// Runs the String conversions and cuts on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/String.h"
#include "core/Value.h"

// Splits the input into two strings, runs the conversions, searches, cuts and Value arithmetic on
// them for crashes alone, then checks a series of edits for correct results. Each byte of the
// second string picks one edit, made both on a String and on a std::string model, and any mismatch
// aborts.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::size_t half = size / 2;
    const String a = String::fromBytes(reinterpret_cast<const char*>(data), half);
    const String b = String::fromBytes(reinterpret_cast<const char*>(data) + half, size - half);
    (void)a.toReal();
    (void)a.toInt();
    (void)String(a.toReal());
    (void)a.trim();
    (void)a.trimLeft();
    (void)a.trimRight();
    (void)a.find(b);
    (void)a.rfind(b);
    (void)String::compare(a.c_str(), b.c_str());
    (void)a.substr(b.length(), a.length());
    String c = a;
    c.replace(b.length(), a.length() / 2 + 1, b);
    // The input's size picks both types: 13 bytes give Text on the left (13 % 5 = 3) and Real on
    // the right (13 / 5 = 2). Sizes 0 to 24 cover all 25 pairs.
    const ValueType types[] = {ValueType::None, ValueType::Integer, ValueType::Real, ValueType::Text, ValueType::Color};
    const Value left(types[size % 5], a);
    const Value right(types[(size / 5) % 5], b);
    (void)Value::add(left, right);
    (void)Value::subtract(left, right);
    (void)Value::multiply(left, right);
    (void)Value::divide(left, right);

    // The storage against a std::string model: a run of edits chosen by the
    // input, the text checked after each one (bytes and closing NUL).
    String text = a;
    std::string model(a.view());
    // The text up to its first NUL, as a C string would be read.
    const auto cText = [](const std::string& m) { return m.substr(0, std::strlen(m.c_str())); };
    for (std::size_t i = 0; i < b.length() && i < 64; ++i) {
        const auto op = static_cast<unsigned char>(b.at(static_cast<std::uint32_t>(i)));
        const std::uint32_t at = op % 29;
        switch (op % 7) {
            case 0:
                // Values past 255 wrap, so NULs get inside the text: op 252 appends 252 to 255 and
                // then 0.
                for (int k = 0; k < op % 19; ++k) {
                    text.append(static_cast<char>(op + k));
                    model.push_back(static_cast<char>(op + k));
                }
                break;
            case 1:
                text = text + b;
                // Joining is expected to stop at a NUL: "ab", NUL, "c" joined with "d" gives just
                // "ab".
                model = cText(model) == model ? model + cText(std::string(b.view())) : cText(model);
                break;
            case 2: {
                // Either branch must give back the text as it was, through a copy or through two
                // moves.
                const String copy = text;
                String moved(std::move(text));
                text = (op & 8) ? copy : std::move(moved);
                break;
            }
            case 3:
                // A position at or past the end must leave the text unchanged. Otherwise the cut
                // stops at the end: op 94 on 9 characters replaces from 7 to 9, not to 11.
                if (at < model.size()) {
                    const std::uint32_t end =
                        at + op % 5 > model.size() ? static_cast<std::uint32_t>(model.size()) : at + op % 5;
                    model = model.substr(0, at) + std::string(a.view()) + model.substr(end);
                }
                text.replace(at, op % 5, a);
                break;
            case 4:
                // The remainder runs from 0 to b's full length, so the read stays inside b.
                text.setBytes(b.view().data(), op % (b.length() + 1));
                model.assign(b.view().data(), op % (b.length() + 1));
                break;
            case 5:
                text.clear();
                model.clear();
                break;
            default:
                text = text.toUpper();
                for (char& c : model)
                    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
                break;
        }
        if (text.view() != model || text.c_str()[text.length()] != '\0') std::abort();
    }
    return 0;
}
