// The data stream and event functions of the camera SDK contract over an Aravis stream.

#include "sdk/aravis/backend.h"
#include "sdk/aravis/stream.h"
#include "sdk/common/value_out.h"

using tvn::aravis::Backend;
using tvn::aravis::EventCondition;
using tvn::aravis::Guarded;
using tvn::aravis::Stream;
using tvn::sdk::HandleOf;
using tvn::sdk::IdOf;

namespace {

// Runs `body(stream)` for a valid stream handle.
template <typename Body>
J_Status WithStream(const char* function, J_StreamHandle handle, Body&& body) {
    return Guarded(function, [&](Backend& backend) -> J_Status {
        // The local shared_ptr keeps the stream alive while the body runs, even if another thread
        // closes the handle meanwhile. The body gets a plain reference, so it must not keep it
        // after it returns.
        const std::shared_ptr<Stream> stream = backend.streams.Find(IdOf(handle));
        if (!stream) return J_ERR_INVALID_HANDLE;
        return body(backend, *stream);
    });
}

}  // namespace

extern "C" {

J_EXPORT J_Status J_CALL J_DataStream_AnnounceBuffer(J_StreamHandle stream, void* data,
                                                     uint32_t size, void* private_data,
                                                     J_BufferHandle* buffer) {
    return WithStream("J_DataStream_AnnounceBuffer", stream,
                      [&](Backend&, Stream& target) -> J_Status {
                          // Checked before Announce: otherwise a buffer could be announced whose
                          // handle the caller never receives.
                          if (buffer == nullptr) return J_ERR_INVALID_PARAMETER;
                          uintptr_t handle = 0;
                          // Any nonzero status is a failure and is passed on as it is; *buffer is
                          // then left unwritten.
                          if (J_Status s = target.Announce(data, size, private_data, handle)) {
                              return s;
                          }
                          *buffer = HandleOf<J_BufferHandle>(handle);
                          return J_OK;
                      });
}

J_EXPORT J_Status J_CALL J_DataStream_QueueBuffer(J_StreamHandle stream, J_BufferHandle buffer) {
    // Backend has no table for buffers, so the ID goes unchecked to the stream, which alone has to
    // resolve it.
    return WithStream("J_DataStream_QueueBuffer", stream,
                      [&](Backend&, Stream& target) { return target.Queue(IdOf(buffer)); });
}

J_EXPORT J_Status J_CALL J_DataStream_FlushQueue(J_StreamHandle stream, uint32_t operation) {
    return WithStream("J_DataStream_FlushQueue", stream,
                      [&](Backend&, Stream& target) { return target.Flush(operation); });
}

J_EXPORT J_Status J_CALL J_DataStream_RevokeBuffer(J_StreamHandle stream, J_BufferHandle buffer,
                                                   void** data, void** private_data) {
    return WithStream("J_DataStream_RevokeBuffer", stream, [&](Backend&, Stream& target) {
        return target.Revoke(IdOf(buffer), data, private_data);
    });
}

J_EXPORT J_Status J_CALL J_DataStream_RegisterEvent(J_StreamHandle stream, uint32_t event_type,
                                                    J_NativeEvent event, J_EventHandle* condition) {
    // Uses Guarded directly because the condition needs the shared_ptr to point back at its
    // stream, and WithStream hands its body only a reference.
    return Guarded("J_DataStream_RegisterEvent", [&](Backend& backend) -> J_Status {
        const std::shared_ptr<Stream> target = backend.streams.Find(IdOf(stream));
        if (!target) return J_ERR_INVALID_HANDLE;
        // Must come before RegisterEvent, or a null pointer would leave an event registered with
        // no handle to reach it.
        if (condition == nullptr) return J_ERR_INVALID_PARAMETER;
        auto created = std::make_shared<EventCondition>();
        // The registration number is written straight into the new condition. On failure the
        // condition has not entered the table yet, so dropping it is the whole cleanup.
        if (J_Status s = target->RegisterEvent(event_type, event, created->registration)) {
            return s;
        }
        // Stored as a weak_ptr: an open event handle does not keep a closed stream alive.
        // J_Event_GetData has to lock it on each call.
        created->stream = target;
        *condition = HandleOf<J_EventHandle>(backend.conditions.Add(std::move(created)));
        return J_OK;
    });
}

J_EXPORT J_Status J_CALL J_DataStream_UnRegisterEvent(J_StreamHandle stream, uint32_t event_type) {
    // Works by event type and does not touch backend.conditions. The condition's handle stays in
    // that table until J_Event_Close or J_DataStream_Close removes it.
    return WithStream("J_DataStream_UnRegisterEvent", stream,
                      [&](Backend&, Stream& target) { return target.UnregisterEvent(event_type); });
}

J_EXPORT J_Status J_CALL J_DataStream_StartAcquisition(J_StreamHandle stream, uint32_t flags,
                                                       uint64_t image_count) {
    return WithStream("J_DataStream_StartAcquisition", stream,
                      [&](Backend&, Stream& target) { return target.Start(flags, image_count); });
}

J_EXPORT J_Status J_CALL J_DataStream_StopAcquisition(J_StreamHandle stream, uint32_t flags) {
    return WithStream("J_DataStream_StopAcquisition", stream,
                      [&](Backend&, Stream& target) { return target.Stop(flags); });
}

J_EXPORT J_Status J_CALL J_DataStream_GetBufferInfo(J_StreamHandle stream, J_BufferHandle buffer,
                                                    uint32_t item, void* value, uint32_t* size) {
    return WithStream("J_DataStream_GetBufferInfo", stream, [&](Backend&, Stream& target) {
        return target.BufferInfo(IdOf(buffer), item, value, size);
    });
}

J_EXPORT J_Status J_CALL J_DataStream_GetStreamInfo(J_StreamHandle stream, uint32_t item,
                                                    void* value, uint32_t* size) {
    return WithStream("J_DataStream_GetStreamInfo", stream, [&](Backend&, Stream& target) {
        return target.StreamInfo(item, value, size);
    });
}

J_EXPORT J_Status J_CALL J_DataStream_Close(J_StreamHandle stream) {
    return WithStream("J_DataStream_Close", stream,
                      [&](Backend& backend, Stream& target) -> J_Status {
                          // Comes first because it can refuse: on failure nothing has been
                          // removed, and the stream and its event handles stay in their tables.
                          if (J_Status s = target.PrepareClose()) return s;
                          // Drops the event handles of this stream only. A condition whose stream
                          // is already gone locks to null, which never equals &target, so it is
                          // kept. The temporary reference from lock() is never the last one, as
                          // WithStream holds another.
                          backend.conditions.RemoveIf([&](const EventCondition& condition) {
                              return condition.stream.lock().get() == &target;
                          });
                          // The stream goes when the last call that found it returns.
                          backend.streams.Remove(IdOf(stream));
                          return J_OK;
                      });
}

J_EXPORT J_Status J_CALL J_Event_GetData(J_EventHandle condition, void* value, uint32_t* size) {
    return Guarded("J_Event_GetData", [&](Backend& backend) -> J_Status {
        // Holding the condition itself, not just its handle, lets a concurrent J_Event_Close
        // remove the entry while this call still reads the registration.
        const auto found = backend.conditions.Find(IdOf(condition));
        if (!found) return J_ERR_INVALID_HANDLE;
        const std::shared_ptr<Stream> stream = found->stream.lock();
        // The condition is known but its stream has been destroyed, for example by a close between
        // the lookup and the lock. That is told apart from an unknown handle, which gives
        // J_ERR_INVALID_HANDLE.
        if (!stream) return J_ERR_WRONG_STATE;
        // The locked reference keeps the stream alive until Fetch returns, even if
        // J_DataStream_Close runs on another thread.
        return stream->Fetch(found->registration, value, size);
    });
}

J_EXPORT J_Status J_CALL J_Event_Close(J_EventHandle condition) {
    return Guarded("J_Event_Close", [&](Backend& backend) -> J_Status {
        // Remove tells whether the handle was in the table, so closing the same handle twice gives
        // J_OK and then J_ERR_INVALID_HANDLE. The event type is not unregistered at the stream
        // here.
        return backend.conditions.Remove(IdOf(condition)) ? J_OK : J_ERR_INVALID_HANDLE;
    });
}

}  // extern "C"
