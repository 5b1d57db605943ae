// Recursive-descent evaluator: | then ^ then & then << >> then + - then * / % then unary
// - ~ + then primaries.
#include "tools/asm2105/expression.h"

#include <cctype>

namespace asm2105 {

// Symbols may begin with a letter, underscore or dot and continue with those or digits; the cast
// to unsigned char keeps the character tests defined for bytes above 127.
bool is_symbol_start(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '.'; }
bool is_symbol_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.'; }

namespace {

class parser {
public:
    // Both text and symbols are held by reference, so they must outlive the parser; evaluate keeps
    // them alive for its single call.
    parser(const std::string& text, const std::map<std::string, int32_t>& symbols) : text_(text), symbols_(symbols) {}

    // Parses one expression from position zero and keeps only the first error recorded; trailing
    // text such as "1 2" stops after "1" and is reported as unexpected '2'. On failure out still
    // holds whatever partial value was computed.
    bool parse(value& out, std::string& error) {
        out = binary(0);
        skip_spaces();
        if (error_.empty() && pos_ != text_.size()) error_ = "unexpected '" + text_.substr(pos_) + "'";
        error = error_;
        return error_.empty();
    }

private:
    void skip_spaces() {
        while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
    }
    // Matches the token as a plain prefix after spaces and advances only on success.
    bool accept(const char* token) {
        skip_spaces();
        const size_t length = std::char_traits<char>::length(token);
        if (text_.compare(pos_, length, token) != 0) return false;
        // "<" alone is not an operator; keep "<<" and ">>" whole.
        pos_ += length;
        return true;
    }

    // Precedence levels from loosest: |, ^, &, shifts, sums, products.
    value binary(int level) {
        // Level 6 is past the table, so recursion bottoms out in unary; each level parses its next
        // tighter level for both operands inside a loop, giving left-to-right association, e.g.
        // 10-3-2 is (10-3)-2 = 5.
        if (level == 6) return unary();
        value left = binary(level + 1);
        for (;;) {
            static const char* const operators[6][3] = {
                {"|", nullptr, nullptr}, {"^", nullptr, nullptr}, {"&", nullptr, nullptr},
                {"<<", ">>", nullptr},   {"+", "-", nullptr},     {"*", "/", "%"},
            };
            int found = -1;
            // Tries each operator of this level in order; a null entry ends the row.
            for (int k = 0; k < 3 && operators[level][k]; ++k)
                if (accept(operators[level][k])) {
                    found = k;
                    break;
                }
            if (found < 0) return left;
            const value right = binary(level + 1);
            const int32_t a = left.number, b = right.number;
            int32_t n = 0;
            // The case number is level*3 plus the operator's column, e.g. "-" at level 4, column 1
            // gives 13; "/" (16) and "%" (17) fall to default.
            switch (level * 3 + found) {
                case 0: n = a | b; break;
                case 3: n = a ^ b; break;
                case 6: n = a & b; break;
                // The shift count is masked to 0..31, so 1<<33 gives 2; the left shift goes
                // through unsigned so it cannot overflow a signed value.
                case 9: n = int32_t(uint32_t(a) << (b & 31)); break;
                case 10: n = a >> (b & 31); break;
                case 12: n = a + b; break;
                case 13: n = a - b; break;
                case 15: n = a * b; break;
                default:
                    if (b == 0) {
                        // A zero divisor is an error only when it is known; an undefined symbol
                        // reads as 0 on a first pass, so the result stays 0 and is marked unknown
                        // instead.
                        if (right.known && error_.empty()) error_ = "division by zero";
                    } else {
                        n = found == 1 ? a / b : a % b;
                    }
                    break;
            }
            // The result is known only if both sides were known.
            left = {n, left.known && right.known};
        }
    }
    value unary() {
        if (accept("-")) {
            const value inner = unary();
            return {-inner.number, inner.known};
        }
        if (accept("~")) {
            const value inner = unary();
            return {~inner.number, inner.known};
        }
        if (accept("+")) return unary();
        return primary();
    }
    // Accumulates digits in unsigned arithmetic, so oversized literals wrap modulo 2^32 rather
    // than fail; any character that is not a digit below base ends the number and is left for the
    // caller, e.g. "12G" yields 12 and then parse reports 'G' as unexpected.
    value number(int base, size_t start) {
        int32_t n = 0;
        size_t digits = 0;
        while (pos_ < text_.size()) {
            const int c = std::toupper(static_cast<unsigned char>(text_[pos_]));
            const int digit = std::isdigit(c) ? c - '0' : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : 99;
            if (digit >= base) break;
            n = int32_t(uint32_t(n) * uint32_t(base) + uint32_t(digit));
            ++pos_;
            ++digits;
        }
        // Catches a prefix with no digits after it, e.g. "0XG".
        if (digits == 0 && error_.empty()) error_ = "bad number '" + text_.substr(start) + "'";
        return {n, true};
    }
    value primary() {
        skip_spaces();
        if (pos_ >= text_.size()) {
            if (error_.empty()) error_ = "missing operand";
            return {};
        }
        const size_t start = pos_;
        const char c = text_[pos_];
        if (c == '(') {
            ++pos_;
            const value inner = binary(0);
            if (!accept(")") && error_.empty()) error_ = "missing ')'";
            return inner;
        }
        // The 0X and 0B prefixes pick base 16 and 2; start still points at the "0" so an error
        // message shows the whole literal.
        if (c == '0' && pos_ + 1 < text_.size() && (text_[pos_ + 1] == 'X' || text_[pos_ + 1] == 'x')) {
            pos_ += 2;
            return number(16, start);
        }
        if (c == '0' && pos_ + 1 < text_.size() && (text_[pos_ + 1] == 'B' || text_[pos_ + 1] == 'b')) {
            pos_ += 2;
            return number(2, start);
        }
        if (std::isdigit(static_cast<unsigned char>(c))) return number(10, start);
        if (is_symbol_start(c)) {
            while (pos_ < text_.size() && is_symbol_char(text_[pos_])) ++pos_;
            const auto found = symbols_.find(text_.substr(start, pos_ - start));
            // An undefined symbol is not an error: it reads as 0 and marks the value unknown so a
            // later pass can resolve it.
            if (found == symbols_.end()) return {0, false};
            return {found->second, true};
        }
        if (error_.empty()) error_ = "unexpected '" + text_.substr(pos_) + "'";
        return {};
    }

    const std::string& text_;
    const std::map<std::string, int32_t>& symbols_;
    size_t pos_ = 0;
    std::string error_;
};

}  // namespace

bool evaluate(const std::string& text, const std::map<std::string, int32_t>& symbols, value& out, std::string& error) {
    parser p(text, symbols);
    return p.parse(out, error);
}

}  // namespace asm2105
