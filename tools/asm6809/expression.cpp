// Recursive-descent evaluator: | then & then << >> then + - then * / then unary - ~ then
// primaries. A '*' in primary position is the current location.
#include "tools/asm6809/expression.h"

#include <cctype>

namespace asm6809 {

// A symbol may not start with '$', since parse_primary reads a leading '$' as a hex prefix; '$' is
// allowed only after the first character.
bool is_symbol_start(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '.'; }
bool is_symbol_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '$'; }

namespace {

// Walks text_ once with pos_ as the cursor. Only the first error message is kept, because every
// site checks error_.empty() first. Parsing goes on after an error and still returns a value, so
// only parse's bool tells a caller whether the result can be used.
class parser {
public:
    parser(const std::string& text, const expression_context& context) : text_(text), context_(context) {}

    // Leftover text is trailing junk: "1 2" stops after "1" and reports "unexpected '2'". Trailing
    // spaces are fine, because the failed accept already skipped them.
    bool parse(value& out, std::string& error) {
        out = parse_or();
        if (error_.empty() && pos_ != text_.size()) error_ = "unexpected '" + text_.substr(pos_) + "'";
        error = error_;
        return error_.empty();
    }

private:
    // The number is always computed, with undefined symbols counting as 0. The result is known
    // only when both sides are.
    static value combine(value a, value b, int32_t number) { return {number, a.known && b.known}; }

    void skip_spaces() {
        while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
    }
    // Spaces are skipped even when the token does not match, so pos_ is left at the next
    // non-space. Only ' ' counts as a space, not tabs.
    bool accept(const char* token) {
        skip_spaces();
        size_t length = std::char_traits<char>::length(token);
        if (text_.compare(pos_, length, token) != 0) return false;
        pos_ += length;
        return true;
    }

    value parse_or() {
        value left = parse_and();
        while (accept("|")) {
            value right = parse_and();
            left = combine(left, right, left.number | right.number);
        }
        return left;
    }
    value parse_and() {
        value left = parse_shift();
        while (accept("&")) {
            value right = parse_shift();
            left = combine(left, right, left.number & right.number);
        }
        return left;
    }
    value parse_shift() {
        value left = parse_sum();
        for (;;) {
            if (accept("<<")) {
                value right = parse_sum();
                // The shift count is masked to 0..31, so "1<<33" gives 2. The left shift is done
                // unsigned so that bits shifted into the sign do not overflow a signed value.
                left = combine(left, right, int32_t(uint32_t(left.number) << (right.number & 31)));
            } else if (accept(">>")) {
                value right = parse_sum();
                left = combine(left, right, left.number >> (right.number & 31));
            } else {
                return left;
            }
        }
    }
    // Operators are left-associative, so "10-3-2" is 5.
    value parse_sum() {
        value left = parse_product();
        for (;;) {
            if (accept("+")) {
                value right = parse_product();
                left = combine(left, right, left.number + right.number);
            } else if (accept("-")) {
                value right = parse_product();
                left = combine(left, right, left.number - right.number);
            } else {
                return left;
            }
        }
    }
    value parse_product() {
        value left = parse_unary();
        for (;;) {
            if (accept("*")) {
                value right = parse_unary();
                left = combine(left, right, left.number * right.number);
            } else if (accept("/")) {
                value right = parse_unary();
                // A zero divisor is an error only when it is known. An undefined symbol gives 0
                // with known false on a first pass, so the result is 0 and marked unknown instead.
                // Division truncates toward zero: "-7/2" is -3.
                if (right.number == 0) {
                    if (right.known && error_.empty()) error_ = "division by zero";
                    left = combine(left, right, 0);
                } else {
                    left = combine(left, right, left.number / right.number);
                }
            } else {
                return left;
            }
        }
    }
    // Unary operators recurse, so "--5" is 5 and "-~0" is 1; a leading '+' is dropped.
    value parse_unary() {
        if (accept("-")) {
            value inner = parse_unary();
            return {-inner.number, inner.known};
        }
        if (accept("~")) {
            value inner = parse_unary();
            return {~inner.number, inner.known};
        }
        if (accept("+")) return parse_unary();
        return parse_primary();
    }
    // Reads characters until one has a digit value at or above base; letters past 'f' and other
    // characters count as 99. "$1F" gives 31, and "%102" gives 2 and leaves "2" for parse to
    // reject. "bad number" covers a prefix with no digits, such as "$" or "0xg".
    value parse_number(int base, size_t start) {
        int32_t number = 0;
        size_t digits = 0;
        while (pos_ < text_.size()) {
            int c = std::tolower(static_cast<unsigned char>(text_[pos_]));
            int digit = std::isdigit(c) ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : 99;
            if (digit >= base) break;
            number = number * base + digit;
            ++pos_;
            ++digits;
        }
        if (digits == 0 && error_.empty()) error_ = "bad number '" + text_.substr(start) + "'";
        return {number, true};
    }
    value parse_primary() {
        skip_spaces();
        if (pos_ >= text_.size()) {
            if (error_.empty()) error_ = "missing operand";
            return {};
        }
        size_t start = pos_;
        char c = text_[pos_];
        if (c == '(') {
            ++pos_;
            value inner = parse_or();
            if (!accept(")") && error_.empty()) error_ = "missing ')'";
            return inner;
        }
        // A '*' reaching here is the location, while parse_product takes '*' in operator position
        // as multiply, so "**2" is the location times 2.
        if (c == '*') {
            ++pos_;
            return {context_.location, true};
        }
        if (c == '$') {
            ++pos_;
            return parse_number(16, start);
        }
        if (c == '%') {
            ++pos_;
            return parse_number(2, start);
        }
        // The byte after the quote is the value, and the closing quote is optional: "'A'" and "'A"
        // mean the same.
        if (c == '\'') {
            if (pos_ + 1 >= text_.size()) {
                if (error_.empty()) error_ = "bad character constant";
                return {};
            }
            value v{static_cast<unsigned char>(text_[pos_ + 1]), true};
            pos_ += 2;
            if (pos_ < text_.size() && text_[pos_] == '\'') ++pos_;
            return v;
        }
        // Checked before the decimal case, which would otherwise read "0x1F" as 0 and leave "x1F".
        if (c == '0' && pos_ + 1 < text_.size() && (text_[pos_ + 1] == 'x' || text_[pos_ + 1] == 'X')) {
            pos_ += 2;
            return parse_number(16, start);
        }
        if (std::isdigit(static_cast<unsigned char>(c))) return parse_number(10, start);
        // An undefined symbol gives 0 with known false rather than an error, so forward references
        // pass a first pass. context_.symbols is dereferenced and must not be null.
        if (is_symbol_start(c)) {
            while (pos_ < text_.size() && is_symbol_char(text_[pos_])) ++pos_;
            std::string name = text_.substr(start, pos_ - start);
            auto found = context_.symbols->find(name);
            if (found == context_.symbols->end()) return {0, false};
            return {found->second, true};
        }
        if (error_.empty()) error_ = "unexpected '" + text_.substr(pos_) + "'";
        return {};
    }

    // Both are references, so a parser must not outlive the text and context it was given.
    const std::string& text_;
    const expression_context& context_;
    size_t pos_ = 0;
    std::string error_;
};

}  // namespace

// Each call builds a fresh parser, so no position or error carries over between calls.
bool evaluate(const std::string& text, const expression_context& context, value& out, std::string& error) {
    parser p(text, context);
    return p.parse(out, error);
}

}  // namespace asm6809
