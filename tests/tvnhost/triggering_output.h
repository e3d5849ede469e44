#pragma once

#include <functional>
#include <streambuf>
#include <string>
#include <utility>

namespace tvnhost::test {

// Output that runs `action` once, when a line beginning with `trigger` is complete. It keeps no
// put area, so that every character passes through it.
class TriggeringBuffer : public std::streambuf {
public:
    TriggeringBuffer(std::string trigger, std::function<void()> action)
        : trigger_("\n" + std::move(trigger)), action_(std::move(action)) {}
    const std::string& text() const { return text_; }

protected:
    std::streamsize xsputn(const char* text, std::streamsize count) override {
        text_.append(text, static_cast<size_t>(count));
        Check();
        return count;
    }
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        text_.push_back(traits_type::to_char_type(c));
        Check();
        return c;
    }

private:
    void Check() {
        if (done_) return;
        const size_t start = text_.find(trigger_);
        if (start == std::string::npos || text_.find('\n', start + 1) == std::string::npos) return;
        done_ = true;
        action_();
    }

    std::string text_ = "\n";  // so that the first line is found too
    std::string trigger_;
    std::function<void()> action_;
    bool done_ = false;
};

}  // namespace tvnhost::test
