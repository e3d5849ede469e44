/*
 * Turns the text of a registry script into a tree of ScriptKey entries by recursive descent. Next
 * cuts the text into tokens on demand, Script accepts the HKCR blocks at the top, and Body reads
 * what stands between two braces, calling itself for nested blocks. One token of look-ahead,
 * returned through Back, decides whether a key name is followed by a text, a block or the next
 * entry. A mismatch at any depth makes the whole parse yield nullopt, so the caller gets the
 * complete tree or nothing.
 */
#include "module/registry_script.h"

#include <cctype>

namespace tvn::module {
namespace {

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// One word, one quoted text or one of the characters { } =.
struct Token {
    enum class Kind { kWord, kText, kOpen, kClose, kEquals, kEnd };
    Kind kind = Kind::kEnd;
    std::string text;
};

class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    std::optional<std::vector<ScriptKey>> Script() {
        std::vector<ScriptKey> keys;
        for (Token root = Next(); root.kind != Token::Kind::kEnd; root = Next()) {
            // The tests run left to right and consume tokens: the root word, its opening brace,
            // then Body through the closing brace. Several HKCR blocks add to the same list. The
            // nullptr makes `val` an ordinary key name directly under the root.
            if (root.kind != Token::Kind::kWord ||
                (!EqualsNoCase(root.text, "HKCR") &&
                 !EqualsNoCase(root.text, "HKEY_CLASSES_ROOT")) ||
                Next().kind != Token::Kind::kOpen || !Body(keys, nullptr)) {
                return std::nullopt;
            }
        }
        // An unterminated quote or identifier also arrives as kEnd and ends the loop like the true
        // end of the text; only failed_ tells them apart. Empty text gives an empty list, not
        // nullopt.
        if (failed_) return std::nullopt;
        return keys;
    }

private:
    // The contents of a brace pair up to its closing brace: subkeys and, inside a key, values.
    bool Body(std::vector<ScriptKey>& keys, std::vector<ScriptValue>* values) {
        for (Token token = Next();; token = Next()) {
            if (token.kind == Token::Kind::kClose) return true;
            if (!IsName(token)) return false;
            if (values != nullptr && token.kind == Token::Kind::kWord &&
                EqualsNoCase(token.text, "val")) {
                Token name = Next();
                std::optional<std::string> text;
                if (!IsName(name) || !(text = Assignment())) return false;
                values->push_back({std::move(name.text), std::move(*text)});
                continue;
            }
            ScriptKey key;
            // Only a bare word can be a flag; a quoted name is always a name.
            if (token.kind == Token::Kind::kWord) {
                if (EqualsNoCase(token.text, "NoRemove")) {
                    key.removal = KeyRemoval::kNoRemove;
                } else if (EqualsNoCase(token.text, "ForceRemove")) {
                    key.removal = KeyRemoval::kForceRemove;
                }
                // The token after a flag is taken as the name without another flag test, so
                // `NoRemove ForceRemove` is a key called ForceRemove. The replaced token still has
                // to pass IsName.
                if (key.removal != KeyRemoval::kRemove) token = Next();
            }
            if (!IsName(token)) return false;
            key.name = std::move(token.text);
            Token after = Next();
            if (after.kind == Token::Kind::kEquals) {
                Back(after);
                key.default_text = Assignment();
                if (!key.default_text) return false;
                after = Next();
            }
            if (after.kind == Token::Kind::kOpen) {
                if (!Body(key.subkeys, &key.values)) return false;
            } else {
                // Neither a text nor a block follows: the token starts the next entry or is the
                // closing brace, and the loop must see it.
                Back(after);
            }
            keys.push_back(std::move(key));
        }
    }

    // Word yields at least one character, so the emptiness test turns away only a quoted ''.
    static bool IsName(const Token& token) {
        return (token.kind == Token::Kind::kWord || token.kind == Token::Kind::kText) &&
               !token.text.empty();
    }

    // `= s 'text'`: the text.
    std::optional<std::string> Assignment() {
        if (Next().kind != Token::Kind::kEquals) return std::nullopt;
        const Token type = Next();
        if (type.kind != Token::Kind::kWord || !EqualsNoCase(type.text, "s")) return std::nullopt;
        Token text = Next();
        if (text.kind != Token::Kind::kText) return std::nullopt;
        return std::move(text.text);
    }

    // There is room for one token: a second Back before the next call of Next would overwrite the
    // first.
    void Back(Token token) { pending_ = std::move(token); }

    Token Next() {
        if (pending_) {
            Token token = std::move(*pending_);
            pending_.reset();
            return token;
        }
        while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) {
            ++pos_;
        }
        if (pos_ == text_.size()) return {};
        const char first = text_[pos_];
        if (first == '{' || first == '}' || first == '=') {
            // A brace opens a word when a name follows it at once, as class identifiers do.
            if (first == '{' && pos_ + 1 < text_.size() &&
                std::isxdigit(static_cast<unsigned char>(text_[pos_ + 1]))) {
                // The letters A to F count as hex digits, so `{CLSID` without a space is read as
                // one word up to the next `}`; a block's brace needs white space before such a
                // name.
                return Word();
            }
            ++pos_;
            return {first == '{'   ? Token::Kind::kOpen
                    : first == '}' ? Token::Kind::kClose
                                   : Token::Kind::kEquals,
                    {}};
        }
        if (first == '\'') return Quoted();
        return Word();
    }

    Token Word() {
        const std::size_t start = pos_;
        if (text_[pos_] == '{') {  // a {...} identifier, with its closing brace
            const std::size_t close = text_.find('}', pos_);
            if (close == std::string_view::npos) {
                failed_ = true;
                return {};
            }
            pos_ = close + 1;
        } else {
            // Stopping at these characters makes spaces optional: `a=s'x'` splits into a, =, s and
            // the text x.
            while (pos_ < text_.size() && !std::isspace(static_cast<unsigned char>(text_[pos_])) &&
                   std::string_view("{}='").find(text_[pos_]) == std::string_view::npos) {
                ++pos_;
            }
        }
        return {Token::Kind::kWord, std::string(text_.substr(start, pos_ - start))};
    }

    Token Quoted() {
        std::string text;
        ++pos_;  // the opening quote
        while (pos_ < text_.size()) {
            const char c = text_[pos_++];
            if (c != '\'') {
                text += c;
            } else if (pos_ < text_.size() && text_[pos_] == '\'') {
                // The second quote of a pair is skipped, so `'it''s'` yields it's, while `''`
                // alone is an empty text.
                text += '\'';
                ++pos_;
            } else {
                return {Token::Kind::kText, std::move(text)};
            }
        }
        failed_ = true;  // no closing quote
        return {};
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    std::optional<Token> pending_;
    bool failed_ = false;
};

}  // namespace

std::optional<std::vector<ScriptKey>> ParseRegistryScript(std::string_view text) {
    return Parser(text).Script();
}

}  // namespace tvn::module
