#pragma once
// Objects handed over from any thread for deletion at the end of this frame
// or of the next one. The main thread runs the deletion pass once a frame.

// What the queue deletes: its first virtual operation destroys the object
// and returns its memory under the object's own label.
class DeferredDeletable
{
public:
    virtual void DestroyDeferred() = 0;

protected:
    ~DeferredDeletable() = default;
};

// Any thread. nextFrame false: deleted at the end of the current frame;
// true: at the end of the next one. Never earlier; a push that races the
// frame-end flip may land one frame later. Without a queue (before runtime
// initialisation or after clean-up) the object is deleted at once.
void QueueDeferredDelete(DeferredDeletable* object, bool nextFrame);

// Main thread, once a frame: deletes the current queue and flips.
void ProcessDeferredDeletes();

// The runtime initialise-and-cleanup entry calls these; creation does
// nothing when the queue exists, destruction deletes everything pending.
void CreateDeferredDeleteQueue();
void DestroyDeferredDeleteQueue();
bool DeferredDeleteQueueExists();
