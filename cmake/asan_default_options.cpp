// Built into every program under the sanitizers: clang 14's leak check
// misreads the dynamic TLS of libraries loaded at run time (Qt's image
// plugins) on Debian 12's glibc and crashes at exit ("Tracer caught signal
// 11"). Leaks are still checked; only that TLS is not tracked.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
