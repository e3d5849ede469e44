#pragma once

#include <atomic>
#include <cstddef>
#include <list>
#include <memory>

#include "buffers/jai_image.h"

// One of the frame buffer list's three lists. Records move between lists by relinking, so
// positions stay valid and nothing is allocated while grabbing. The list itself is guarded by
// its owner's lock; its size may be read from any thread without that lock.
class RecordList {
public:
    using Records = std::list<std::unique_ptr<CJAIImage>>;
    using iterator = Records::iterator;

    std::size_t size() const { return count_.load(); }
    bool empty() const { return size() == 0; }

    iterator begin() { return records_.begin(); }
    iterator end() { return records_.end(); }
    CJAIImage* front() { return records_.front().get(); }

    void push_back(std::unique_ptr<CJAIImage> record) {
        records_.push_back(std::move(record));
        ++count_;
    }
    // Moves one record of `from` to the end of this list.
    void splice_back(RecordList& from, iterator position) {
        records_.splice(records_.end(), from.records_, position);
        --from.count_;
        ++count_;
    }
    // Moves every record of `from`, in order, to the end of this list.
    void splice_all_back(RecordList& from) {
        count_ += from.count_.exchange(0);
        records_.splice(records_.end(), from.records_);
    }
    void move_to_front(iterator position) { records_.splice(records_.begin(), records_, position); }
    iterator erase(iterator position) {
        --count_;
        return records_.erase(position);
    }
    void clear() {
        records_.clear();
        count_ = 0;
    }

private:
    Records records_;
    std::atomic<std::size_t> count_{0};
};
