// The busy cursor, shown for as long as a BusyCursor lives (a long read, the
// filling of a window).
#pragma once

namespace widgets {

class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace widgets
