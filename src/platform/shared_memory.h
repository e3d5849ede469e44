#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace tvn::platform {

class MappedView;

// A named shared memory object with Windows lifetime: it exists while any process holds it
// open; the first opener after the last close finds it gone. Names are prefixed with
// TVN_OBJECT_NAMESPACE when it is set.
class SharedMemory {
public:
    // Opens an existing object; nullptr when there is none (or it cannot be opened).
    static std::unique_ptr<SharedMemory> OpenExisting(const std::string& name);
    // Creates the object with the given size, zero-filled, or opens it when it exists
    // (created() tells which); nullptr when it can be neither created nor opened.
    static std::unique_ptr<SharedMemory> Create(const std::string& name, std::size_t size);

    ~SharedMemory();
    SharedMemory(const SharedMemory&) = delete;
    SharedMemory& operator=(const SharedMemory&) = delete;

    bool created() const;
    // Maps the first `size` bytes read-write; nullptr when the view cannot be mapped.
    std::unique_ptr<MappedView> Map(std::size_t size);

private:
    struct Impl;
    explicit SharedMemory(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// A mapped view of a shared memory object; unmapped when destroyed. A view stays valid
// after its SharedMemory is closed, as on Windows.
class MappedView {
public:
    ~MappedView();
    MappedView(const MappedView&) = delete;
    MappedView& operator=(const MappedView&) = delete;

    uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    friend class SharedMemory;
    MappedView(uint8_t* data, std::size_t size);
    uint8_t* data_;
    std::size_t size_;
};

}  // namespace tvn::platform
