// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Counts the frames that reach an Xvfb screen, from outside the program that draws them: it watches one row
// of the server's frame buffer file (Xvfb -fbdir) and counts its changes. It lets `settle` frames pass (the
// start of the animation, a first whole paint, caches warming up), then measures over the next `frames`
// frames the drawing process's CPU time and, when given its pid, the X server's: the work of putting pixels
// on the screen is done there, and moving work into the server saves nothing. So every figure covers the
// same number of frames of steady animation, however long the start took. Peak resident memory is read at
// the end.
//
// CPU time is the sum of the threads' run time from /proc/<pid>/task/*/schedstat (nanoseconds), where the
// kernel keeps it; else utime + stime from /proc/<pid>/stat (clock ticks, coarser).
//
// Usage: frame_counter <Xvfb_screen0 file> <pid> <settle frames> <frames> <timeout seconds> [X server pid]
// Prints: frames=<n> seconds=<s> fps=<f> cpu_seconds=<c> cpu_per_second=<c/s> cpu_ms_per_frame=<m>
// peak_rss_mb=<r>, and with the server's pid also server_cpu_per_second=<c/s> server_cpu_ms_per_frame=<m>
// total_cpu_ms_per_frame=<program and server>. When the timeout ends the count first, frames is the number
// counted and the line ends in incomplete=1; exit status 3 if not even the settling frames came.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::uint32_t BigEndian32(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           std::uint32_t{p[3]};
}

// utime + stime of the process, in seconds.
double TickSeconds(const std::string& pid) {
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // Fields after the command name, which is in parentheses and may hold spaces.
    std::istringstream rest(text.substr(text.rfind(')') + 2));
    std::string field;
    unsigned long long utime = 0;
    unsigned long long stime = 0;
    for (int index = 3; rest >> field; ++index) {
        if (index == 14) {
            utime = std::stoull(field);
        } else if (index == 15) {
            stime = std::stoull(field);
            break;
        }
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Run time of the process's threads, in seconds.
double CpuSeconds(const std::string& pid) {
    std::error_code error;
    std::filesystem::directory_iterator tasks("/proc/" + pid + "/task", error);
    unsigned long long nanoseconds = 0;
    bool found = false;
    for (; !error && tasks != std::filesystem::directory_iterator(); tasks.increment(error)) {
        std::ifstream schedstat(tasks->path() / "schedstat");
        unsigned long long running = 0;
        if (schedstat >> running) {
            nanoseconds += running;
            found = true;
        }
    }
    return found ? static_cast<double>(nanoseconds) * 1e-9 : TickSeconds(pid);
}

double PeakRssMegabytes(const std::string& pid) {
    std::ifstream status("/proc/" + pid + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stod(line.substr(6)) / 1024.0;
        }
    }
    return 0.0;
}

struct Sample {
    std::chrono::steady_clock::time_point time;
    double cpu = 0.0;
    double server = 0.0;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 6 && argc != 7) {
        std::fprintf(
            stderr,
            "usage: %s <Xvfb_screen0> <pid> <settle frames> <frames> <timeout seconds> [X server pid]\n",
            argv[0]);
        return 2;
    }
    const std::string pid = argv[2];
    const long settle = std::atol(argv[3]);
    const long wanted = std::atol(argv[4]);
    const double timeout = std::atof(argv[5]);
    const std::string serverPid = argc == 7 ? argv[6] : "";
    const int fd = open(argv[1], O_RDONLY);
    struct stat info {};
    if (fd < 0 || fstat(fd, &info) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    const auto size = static_cast<std::size_t>(info.st_size);
    void* mapped = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
    if (mapped == MAP_FAILED) {
        std::perror("mmap");
        return 1;
    }
    const auto* bytes = static_cast<const unsigned char*>(mapped);
    const auto field = [bytes](int index) { return BigEndian32(bytes + 4 * index); };
    const std::size_t height = field(5);
    const std::size_t bytesPerLine = field(12);
    const std::size_t pixelsAt = std::size_t{field(0)} + std::size_t{field(19)} * 12u;
    // A row a little below the middle crosses the cells, so that a board of any other size changes it.
    const std::string_view row(
        reinterpret_cast<const char*>(bytes + pixelsAt + (height / 2 + 7) * bytesPerLine), bytesPerLine);

    const auto hashRow = [&row] { return std::hash<std::string_view>{}(row); };
    const auto sample = [&] {
        return Sample{std::chrono::steady_clock::now(), CpuSeconds(pid),
                      serverPid.empty() ? 0.0 : CpuSeconds(serverPid)};
    };
    // A frame counts once its row has read the same twice in a row: a row caught while the server writes it
    // is not a frame.
    std::size_t counted = hashRow();
    std::size_t previous = counted;
    long frames = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
    long settling = settle;
    Sample first = sample();
    while (frames < wanted && std::chrono::steady_clock::now() < deadline) {
        const std::size_t now = hashRow();
        if (now == previous && now != counted) {
            counted = now;
            if (settling > 0) {
                // The measurement starts at the frame that ends the settling.
                if (--settling == 0) {
                    first = sample();
                }
            } else {
                ++frames;
            }
        }
        previous = now;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    const Sample last = sample();
    munmap(mapped, size);
    close(fd);
    if (settling > 0) {
        std::fprintf(stderr, "only %ld of %ld settling frames within %.0f s\n", settle - settling, settle,
                     timeout);
        return 3;
    }
    const double elapsed = std::chrono::duration<double>(last.time - first.time).count();
    const double cpu = last.cpu - first.cpu;
    const double server = last.server - first.server;
    const auto perFrame = [frames](double cpuSeconds) {
        return frames > 0 ? 1000.0 * cpuSeconds / static_cast<double>(frames) : 0.0;
    };
    std::printf("frames=%ld seconds=%.2f fps=%.1f cpu_seconds=%.3f cpu_per_second=%.3f cpu_ms_per_frame=%.3f "
                "peak_rss_mb=%.1f",
                frames, elapsed, static_cast<double>(frames) / elapsed, cpu, cpu / elapsed, perFrame(cpu),
                PeakRssMegabytes(pid));
    if (!serverPid.empty()) {
        std::printf(" server_cpu_per_second=%.3f server_cpu_ms_per_frame=%.3f total_cpu_ms_per_frame=%.3f",
                    server / elapsed, perFrame(server), perFrame(cpu + server));
    }
    if (frames < wanted) {
        std::printf(" incomplete=1");
    }
    std::printf("\n");
    return 0;
}
