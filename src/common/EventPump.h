// "Let pending events run" during a long walk, at a bounded rate rather than per record.
#pragma once

#include <QElapsedTimer>

class EventPump {
  public:
    explicit EventPump(int intervalMs = 20) : intervalMs_(intervalMs) { timer_.start(); }
    bool Due() const { return timer_.elapsed() >= intervalMs_; }
    void Run();
    void Restart() { timer_.restart(); }
    // Run() when the interval has passed.
    void Pump() {
        if (Due()) Run();
    }

  private:
    QElapsedTimer timer_;
    int intervalMs_;
};
