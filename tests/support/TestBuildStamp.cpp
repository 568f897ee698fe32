// A fixed build time for the test binary: 2026-12-31 23:30:00 UTC.
extern const long long BuildTimeStamp = 1798759800LL;
extern const char* const BuildCommit = "commit test";
