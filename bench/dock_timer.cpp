// Starts a program and prints how long it took until its tray icon was docked:
// a window of the given WM_CLASS, viewable, inside the tray host's window. Polls
// the X server every millisecond from this one process, so the measuring costs
// next to nothing beside the program measured. Also prints the CPU time the
// program's threads had used by then, which a loaded machine stretches far less
// than the time on the clock.
//
//   dock_timer CLASS LOG PROGRAM [ARGS...]   prints "MS CPU-MS", or "timeout -"
// The program's output goes to LOG; it is sent SIGTERM once timed and waited for.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

std::vector<std::string> wmClass(xcb_connection_t* c, xcb_window_t w) {
    std::vector<std::string> names;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256), nullptr);
    if (!reply) return names;
    const char* value = static_cast<const char*>(xcb_get_property_value(reply));
    const int length = xcb_get_property_value_length(reply);
    for (int at = 0; at < length;) {
        names.emplace_back(value + at, strnlen(value + at, length - at));
        at += int(names.back().size()) + 1;
    }
    free(reply);
    return names;
}

bool hasClass(xcb_connection_t* c, xcb_window_t w, const std::string& name) {
    for (const std::string& n : wmClass(c, w))
        if (n == name) return true;
    return false;
}

std::vector<xcb_window_t> children(xcb_connection_t* c, xcb_window_t w) {
    std::vector<xcb_window_t> list;
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr);
    if (!tree) return list;
    const xcb_window_t* kids = xcb_query_tree_children(tree);
    list.assign(kids, kids + xcb_query_tree_children_length(tree));
    free(tree);
    return list;
}

bool viewable(xcb_connection_t* c, xcb_window_t w) {
    xcb_get_window_attributes_reply_t* a =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
    const bool seen = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
    free(a);
    return seen;
}

bool dockedUnder(xcb_connection_t* c, xcb_window_t w, const std::string& name) {
    for (const xcb_window_t kid : children(c, w))
        if ((hasClass(c, kid, name) && viewable(c, kid)) || dockedUnder(c, kid, name)) return true;
    return false;
}

bool docked(xcb_connection_t* c, xcb_window_t root, const std::string& name) {
    for (const xcb_window_t top : children(c, root))
        if (hasClass(c, top, "trayer") && dockedUnder(c, top, name)) return true;
    return false;
}

// Nanoseconds on a CPU, summed over the process's threads (those still running).
long long cpuNs(pid_t pid) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = opendir(tasks.c_str());
    if (!dir) return 0;
    long long total = 0;
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        std::ifstream stat(tasks + '/' + entry->d_name + "/schedstat");
        long long ns = 0;
        if (stat >> ns) total += ns;
    }
    closedir(dir);
    return total;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fputs("usage: dock_timer CLASS LOG PROGRAM [ARGS...]\n", stderr);
        return 2;
    }
    const std::string name = argv[1];
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fputs("dock_timer: no X display\n", stderr);
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[3], &files, nullptr, argv + 3, environ) != 0) {
        std::perror("dock_timer: cannot start the program");
        return 1;
    }
    const auto deadline = start + std::chrono::seconds(30);
    bool seen = true;
    while (!docked(c, root, name)) {
        if (std::chrono::steady_clock::now() > deadline || waitpid(pid, nullptr, WNOHANG) == pid) {
            seen = false;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - start)
                        .count();
    const long long cpu = cpuNs(pid);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    if (seen)
        std::printf("%lld %lld\n", static_cast<long long>(ms), cpu / 1'000'000);
    else
        std::puts("timeout -");
    return 0;
}
