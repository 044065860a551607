#pragma once
// The main-thread queue of the local services. A service never calls the game back from
// inside the call that asked it: the answer waits here and is delivered at the input stage
// of a later frame, after an optional delay in game time, so every callback runs on the
// main thread between the game's own steps.

#include <functional>
#include <list>
#include <string>
#include <vector>

namespace hy {

// A subscribable event; handlers are called in the order they subscribed.
template <class... A> class Event {
  public:
    void subscribe(std::function<void(A...)> fn) {
        if (fn) handlers_.push_back(std::move(fn));
    }
    void emit(A... args) const {
        auto copy = handlers_; // a handler may subscribe another
        for (auto& h : copy)
            h(args...);
    }
    size_t subscribers() const { return handlers_.size(); }
    void clear() { handlers_.clear(); }

  private:
    std::vector<std::function<void(A...)>> handlers_;
};

class ServiceQueue {
  public:
    // Delivers `fn` at the first input stage of a later frame at which `delaySeconds` of
    // game time have passed (0: the next frame).
    void post(std::function<void()> fn, double delaySeconds = 0);
    // Runs what is due (the frame's input stage calls this).
    void deliverDue();
    void clear() { items_.clear(); }
    size_t pending() const { return items_.size(); }

  private:
    struct Item {
        long frame;
        double due;
        std::function<void()> fn;
    };
    std::list<Item> items_;
};

ServiceQueue& serviceQueue();

// Things a new run starts afresh: each local service registers its reset once; a new
// runtime calls them all before its first frame.
void registerServiceReset(std::function<void()> reset);

} // namespace hy
