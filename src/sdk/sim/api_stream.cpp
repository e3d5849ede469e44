// The data stream and event functions of the camera SDK contract.

#include "sdk/sim/api_guard.h"
#include "sdk/sim/camera_state.h"
#include "sdk/sim/stream.h"

using tvn::sdk::HandleOf;
using tvn::sdk::IdOf;
using tvn::sim::EventCondition;
using tvn::sim::Function;
using tvn::sim::Guarded;
using tvn::sim::Simulation;
using tvn::sim::Stream;

namespace {

// Runs `body(stream)` for a valid stream handle, after the call's injected failure.
template <typename Body>
J_Status WithStream(Function function, J_StreamHandle handle, Body&& body) {
    // The call is counted before the handle is looked up, so calls on closed or unknown streams
    // are counted as well.
    return Guarded(function, [&](Simulation& sim) -> J_Status {
        // This shared pointer keeps the stream alive until the body returns, even if its handle is
        // removed meanwhile. J_DataStream_Close depends on that, as it goes on using the stream
        // after removing it from the table.
        const std::shared_ptr<Stream> stream = sim.streams.Find(IdOf(handle));
        if (!stream) return J_ERR_INVALID_HANDLE;
        // Needs the stream's camera, hence the null test above it. A nonzero status returns before
        // the body, so the stream's state does not change on an injected failure.
        if (J_Status s = sim.calls().Inject(function, stream->camera().get(), {}, {})) return s;
        // The body receives a plain reference, valid for this call only. Code that must refer to
        // the stream later has to obtain a shared pointer, as J_DataStream_RegisterEvent does.
        return body(sim, *stream);
    });
}

}  // namespace

extern "C" {

// Announces memory supplied by the caller and hands back a handle for it, which the queue, revoke
// and buffer info calls take.
J_EXPORT J_Status J_CALL J_DataStream_AnnounceBuffer(J_StreamHandle stream, void* data,
                                                     uint32_t size, void* private_data,
                                                     J_BufferHandle* buffer) {
    return WithStream(Function::kStreamAnnounceBuffer, stream,
                      [&](Simulation&, Stream& target) -> J_Status {
                          // Checked before Announce, because otherwise the buffer could be
                          // announced with no way to give the caller its handle.
                          if (buffer == nullptr) return J_ERR_INVALID_PARAMETER;
                          uintptr_t handle = 0;
                          // On failure *buffer is not written; the local id is turned into a
                          // handle only once Announce has succeeded.
                          if (J_Status s = target.Announce(data, size, private_data, handle)) {
                              return s;
                          }
                          *buffer = HandleOf<J_BufferHandle>(handle);
                          return J_OK;
                      });
}

// The buffer handle is only converted to its id here; whether it belongs to this stream is for
// Queue to decide, and its status is returned as it is.
J_EXPORT J_Status J_CALL J_DataStream_QueueBuffer(J_StreamHandle stream, J_BufferHandle buffer) {
    return WithStream(Function::kStreamQueueBuffer, stream,
                      [&](Simulation&, Stream& target) { return target.Queue(IdOf(buffer)); });
}

J_EXPORT J_Status J_CALL J_DataStream_FlushQueue(J_StreamHandle stream, uint32_t operation) {
    return WithStream(Function::kStreamFlushQueue, stream,
                      [&](Simulation&, Stream& target) { return target.Flush(operation); });
}

// Both output pointers are passed on without a null test, so Revoke alone determines how they are
// treated.
J_EXPORT J_Status J_CALL J_DataStream_RevokeBuffer(J_StreamHandle stream, J_BufferHandle buffer,
                                                   void** data, void** private_data) {
    return WithStream(Function::kStreamRevokeBuffer, stream, [&](Simulation&, Stream& target) {
        return target.Revoke(IdOf(buffer), data, private_data);
    });
}

// Registers the event with the stream, then wraps the registration in an EventCondition with a
// handle of its own, which J_Event_GetData and J_Event_Close take.
J_EXPORT J_Status J_CALL J_DataStream_RegisterEvent(J_StreamHandle stream, uint32_t event_type,
                                                    J_NativeEvent event, J_EventHandle* condition) {
    return WithStream(
        Function::kStreamRegisterEvent, stream, [&](Simulation& sim, Stream& target) -> J_Status {
            // Tested before RegisterEvent, so that no registration is left behind without a handle
            // to reach it.
            if (condition == nullptr) return J_ERR_INVALID_PARAMETER;
            auto created = std::make_shared<EventCondition>();
            // RegisterEvent fills in the condition's registration. If it fails, the new condition
            // is dropped on return and never enters the table.
            if (J_Status s = target.RegisterEvent(event_type, event, created->registration)) {
                return s;
            }
            // The body has only a reference, so the stream is looked up again to get a shared
            // pointer. The condition holds it weakly, as the lock() calls in the event functions
            // show, so an open condition does not keep a closed stream alive.
            created->stream = sim.streams.Find(IdOf(stream));
            *condition = HandleOf<J_EventHandle>(sim.conditions.Add(std::move(created)));
            return J_OK;
        });
}

// Works by event type, not by condition handle, and does not touch the conditions table; the
// condition's handle is released by J_Event_Close.
J_EXPORT J_Status J_CALL J_DataStream_UnRegisterEvent(J_StreamHandle stream, uint32_t event_type) {
    return WithStream(Function::kStreamUnRegisterEvent, stream, [&](Simulation&, Stream& target) {
        return target.UnregisterEvent(event_type);
    });
}

// Flags and image count are passed on uninterpreted, so special values such as a count of 0 get
// their meaning in Start.
J_EXPORT J_Status J_CALL J_DataStream_StartAcquisition(J_StreamHandle stream, uint32_t flags,
                                                       uint64_t image_count) {
    return WithStream(Function::kStreamStartAcquisition, stream, [&](Simulation&, Stream& target) {
        return target.Start(flags, image_count);
    });
}

J_EXPORT J_Status J_CALL J_DataStream_StopAcquisition(J_StreamHandle stream, uint32_t flags) {
    return WithStream(Function::kStreamStopAcquisition, stream,
                      [&](Simulation&, Stream& target) { return target.Stop(flags); });
}

// The item code, the untyped output and its size go straight to BufferInfo, which must do all
// checking of null pointers and sizes.
J_EXPORT J_Status J_CALL J_DataStream_GetBufferInfo(J_StreamHandle stream, J_BufferHandle buffer,
                                                    uint32_t item, void* value, uint32_t* size) {
    return WithStream(Function::kStreamGetBufferInfo, stream, [&](Simulation&, Stream& target) {
        return target.BufferInfo(IdOf(buffer), item, value, size);
    });
}

J_EXPORT J_Status J_CALL J_DataStream_GetStreamInfo(J_StreamHandle stream, uint32_t item,
                                                    void* value, uint32_t* size) {
    return WithStream(Function::kStreamGetStreamInfo, stream, [&](Simulation&, Stream& target) {
        return target.StreamInfo(item, value, size);
    });
}

J_EXPORT J_Status J_CALL J_DataStream_Close(J_StreamHandle stream) {
    return WithStream(Function::kStreamClose, stream,
                      [&](Simulation& sim, Stream& target) -> J_Status {
                          // PrepareClose can refuse. The handle is still in the table then, so the
                          // caller can go on using the stream and close it later.
                          if (J_Status s = target.PrepareClose()) return s;
                          // Remove also settles a race: if two closes found the same stream, the
                          // one whose Remove fails gets J_ERR_INVALID_HANDLE and does not detach.
                          if (!sim.streams.Remove(IdOf(stream))) return J_ERR_INVALID_HANDLE;
                          // Detaching comes last, once the handle can no longer be found. The
                          // reference is still valid because WithStream holds the stream.
                          target.camera()->DetachStream(&target);
                          return J_OK;
                      });
}

// Uses Guarded directly because its handle names a condition, not a stream; the stream is reached
// through the condition and may already be gone.
J_EXPORT J_Status J_CALL J_Event_GetData(J_EventHandle condition, void* value, uint32_t* size) {
    return Guarded(Function::kEventGetData, [&](Simulation& sim) -> J_Status {
        const auto found = sim.conditions.Find(IdOf(condition));
        if (!found) return J_ERR_INVALID_HANDLE;
        // Locking yields null once the stream has been destroyed; otherwise it keeps the stream
        // alive for the duration of Fetch.
        const std::shared_ptr<Stream> stream = found->stream.lock();
        // With the stream gone there is no camera to name, so null is passed and the injection
        // step still runs.
        if (J_Status s = sim.calls().Inject(Function::kEventGetData,
                                            stream ? stream->camera().get() : nullptr, {}, {})) {
            return s;
        }
        // Tested after the injection, so an injected failure takes precedence. The condition
        // handle itself is still valid, hence J_ERR_WRONG_STATE and not J_ERR_INVALID_HANDLE.
        if (!stream) return J_ERR_WRONG_STATE;
        return stream->Fetch(found->registration, value, size);
    });
}

// Releases the condition only; it does not unregister the event from the stream, which is the work
// of J_DataStream_UnRegisterEvent.
J_EXPORT J_Status J_CALL J_Event_Close(J_EventHandle condition) {
    return Guarded(Function::kEventClose, [&](Simulation& sim) -> J_Status {
        const auto found = sim.conditions.Find(IdOf(condition));
        if (!found) return J_ERR_INVALID_HANDLE;
        // The stream is needed only to name the camera for the injection. A null result is no
        // error here, so a condition can still be closed after its stream has gone.
        const std::shared_ptr<Stream> stream = found->stream.lock();
        if (J_Status s = sim.calls().Inject(Function::kEventClose,
                                            stream ? stream->camera().get() : nullptr, {}, {})) {
            return s;
        }
        // Remove can fail although Find succeeded, if another call closed the same condition in
        // between; that caller is told the handle is invalid.
        return sim.conditions.Remove(IdOf(condition)) ? J_OK : J_ERR_INVALID_HANDLE;
    });
}

}  // extern "C"
