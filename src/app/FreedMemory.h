#pragma once

class QObject;

namespace liedolo {

// Once the object is gone (a page that closed), the memory the heap then
// holds free goes back to the system. The allocator keeps freed memory for
// later use, and what pages free (pictures, widgets, text layouts) lies
// scattered among what stays, so without this a run's memory only grows
// with browsing. Several objects going at once are followed by one return.
void returnFreedMemoryWhenGone(QObject *object);

} // namespace liedolo
