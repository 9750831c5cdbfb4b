// guarded_text.h - a host text buffer that shows any write past its end.
//
// Holds text_capacity + 1 bytes for the text and its zero, then guard bytes
// that a readout must leave untouched. The text part starts filled with a
// non-zero byte, so a callback that writes nothing is seen too.
#pragma once

#include <string>
#include <vector>

class GuardedText {
public:
    static constexpr int kGuardBytes = 32;
    static constexpr char kGuard = '\xA5';
    static constexpr char kUnwritten = 'x';

    explicit GuardedText(int capacity)
        : capacity_(capacity < 0 ? 0 : capacity), bytes_(static_cast<size_t>(capacity_ + 1 + kGuardBytes)) {
        refill();
    }

    // Back to the state before a callback: unwritten text, intact guards.
    void refill() {
        for (int i = 0; i < capacity_ + 1; ++i) bytes_[i] = kUnwritten;
        for (int i = capacity_ + 1; i < static_cast<int>(bytes_.size()); ++i) bytes_[i] = kGuard;
    }

    char* buffer() { return bytes_.data(); }

    // A zero within the first capacity + 1 bytes.
    bool terminated() const {
        for (int i = 0; i < capacity_ + 1; ++i)
            if (bytes_[i] == '\0') return true;
        return false;
    }

    bool guards_intact() const {
        for (int i = capacity_ + 1; i < static_cast<int>(bytes_.size()); ++i)
            if (bytes_[i] != kGuard) return false;
        return true;
    }

    // The text up to its zero (or the whole text area when there is none).
    std::string text() const {
        std::string s;
        for (int i = 0; i < capacity_ + 1 && bytes_[i] != '\0'; ++i) s += bytes_[i];
        return s;
    }

private:
    int capacity_;
    std::vector<char> bytes_;
};
