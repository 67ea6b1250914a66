#pragma once
// Shared pieces of the benchmarks that build the program's windows in their
// own process: times in milliseconds and their median, a closed port on
// 127.0.0.1 for a saved proxy that must lead nowhere, and the toolkit started
// and ended around the benchmark.
#include <chrono>
#include <vector>

namespace benchsupport {

double Ms(std::chrono::steady_clock::duration d);
// The middle value; 0 when there is none.
double Median(std::vector<double> v);

// A port on 127.0.0.1 where nothing listens: connections are refused at once.
int ClosedPort();

// Starts the toolkit with the program's name only (the other arguments are
// the benchmark's), the skin's handlers and logs to stderr. False, with a
// message, when there is no display.
bool StartToolkit(char** argv);
void EndToolkit();

}  // namespace benchsupport
