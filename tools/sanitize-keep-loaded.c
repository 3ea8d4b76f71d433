/* Preloaded by tools/sanitize into the AddressSanitizer runs: dlclose keeps
 * every library loaded. Mesa and FFmpeg unload libraries (libLLVM among them)
 * before the process exits; the leak check at exit then no longer sees the
 * globals of those libraries that still point at their blocks, and reports
 * about a thousand blocks they still own as leaked, with stacks it cannot
 * resolve. Nothing here allocates or intercepts memory calls, so it may come
 * before the sanitizer runtime. */
int dlclose(void* handle) {
    (void)handle;
    return 0;
}
