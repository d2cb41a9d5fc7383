#pragma once
// The player's local wall clock as the game reads it (hour, minute, second). It starts at the
// system's local time, or where a test or the command line sets it, and runs with frame time.

namespace vh {

class LocalClock {
public:
    LocalClock();
    void Set(int hour, int minute, int second);
    void Advance(double seconds);
    int Hour() const;
    int Minute() const;
    int Second() const;
    // Seconds since local midnight, 0..86399.
    int SecondsOfDay() const;

private:
    double secondsOfDay = 0;
};

}  // namespace vh
