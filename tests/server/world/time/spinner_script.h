#pragma once
// A hostile script for tests of the world tick's script time: the class "spinner", whose timed
// callbacks (keys 1 to 3) and time trigger ("hour:18", key 0) spin. Each run logs
// "ran <key> at <pulse>", sets its callback again `again` pulses on when `again` is not 0 (first
// thing, as a handler that may be stopped must), then makes that key's passes (all but endless
// unless a test sets fewer: `passes0` .. `passes3`), each logging "a call" (CallClock steps the
// test's clock there) and copying 1 MiB, so that the handler looks at the clock in every pass.
inline constexpr const char* kSpinnerClass = "spinner";
inline constexpr const char* kSpinnerScript = R"(
member int passes0;
member int passes1;
member int passes2;
member int passes3;
member int again;
trigger creation {
    passes0 = 1000000;
    passes1 = 1000000;
    passes2 = 1000000;
    passes3 = 1000000;
    return 1;
}
function void Spin(int key, int passes) {
    logEntry(0, 0, this, "", "", "", "ran " + key + " at " + getPulseNum());
    if (again > 0) {
        shortCallback(this, again, key);
    }
    string s = "p";
    while (strlen(s) < 1048576) {
        s = s + s;
    }
    string t = "";
    int k = 0;
    while (k < passes) {
        logEntry(0, 0, this, "", "", "", "a call");
        t = s + "y";
        k++;
    }
}
trigger time("hour:18") {
    Spin(0, passes0);
    return 1;
}
trigger callback(1) {
    Spin(1, passes1);
    return 1;
}
trigger callback(2) {
    Spin(2, passes2);
    return 1;
}
trigger callback(3) {
    Spin(3, passes3);
    return 1;
}
)";
