// Tick spacing for a chart axis that counts samples 0..n: a round step (1, 2 or 5 times a power
// of ten) that gives at most six intervals, so labels never repeat or crowd.
#pragma once

double SampleTickInterval(long long n);
