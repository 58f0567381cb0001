/* Prints the name of the X server's pointer image each time it changes, for SECONDS seconds:
 * what the user sees, whichever window set it. Usage: cursor_watch SECONDS */
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

static double seconds_since(const struct timespec* start) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)(now.tv_sec - start->tv_sec) + (double)(now.tv_nsec - start->tv_nsec) / 1e9;
}

int main(int argc, char** argv) {
    const double duration = argc > 1 ? atof(argv[1]) : 5.0;
    Display* display = XOpenDisplay(NULL);
    if (display == NULL) {
        fprintf(stderr, "cursor_watch: no display\n");
        return 1;
    }
    struct timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    unsigned long last_serial = (unsigned long)-1;
    while (seconds_since(&start) < duration) {
        XFixesCursorImage* image = XFixesGetCursorImage(display);
        /* An animated pointer changes its serial every frame but keeps its name. */
        if (image != NULL && image->cursor_serial != last_serial) {
            printf("%.3f %s\n", seconds_since(&start), image->name ? image->name : "-");
            fflush(stdout);
            last_serial = image->cursor_serial;
        }
        if (image != NULL) XFree(image);
        usleep(2000);
    }
    XCloseDisplay(display);
    return 0;
}
