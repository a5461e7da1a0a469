/*
 * Runs command-line tools and turns what they print or write into values that tests can compare.
 * RunProgram starts each tool; ReadPdfInfo, PdfsTitled and ListImages parse its text, while
 * RenderFirstPage and ExtractFirstImage have it write a PPM file that ReadPpm loads before the
 * file is removed. A test prints under a title from UniqueJobTitle, waits for the file with
 * WaitForPdfsTitled and hands the path it gets to the readers. The title cache and the name
 * counters last as long as the process; the cache has no lock, so PdfsTitled must be called from
 * one thread at a time.
 */
#include "printed_pages.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "support/wait_for.h"

extern char** environ;

namespace printtest {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Starts the program, drains its output until the pipe ends or the time is up, then reaps it.
// Draining comes before waiting because a program that fills the pipe would block and never exit.
// Standard error is dropped, and text read before a timeout is kept beside the status -1.
ProgramOutput RunProgram(const std::vector<std::string>& arguments, int timeoutMs) {
    ProgramOutput result;
    int pipeEnds[2];
    // Close-on-exec keeps both pipe ends out of the program; the copy that dup2 makes as
    // descriptor 1 does not carry the flag and stays open.
    if (arguments.empty() || pipe2(pipeEnds, O_CLOEXEC) != 0) return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    // posix_spawnp wants non-const pointers but does not write through them; they stay valid
    // because arguments outlives the call.
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end must go, or read would never report the end of the output.
    close(pipeEnds[1]);
    if (spawned != 0) {
        close(pipeEnds[0]);
        return result;
    }
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    char buffer[65536];
    bool timedOut = false;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            timedOut = true;
            break;
        }
        pollfd readable{pipeEnds[0], POLLIN, 0};
        // A timeout or an interrupting signal goes back to the top, where the time left is worked
        // out afresh, so interruptions do not extend the deadline.
        if (poll(&readable, 1, static_cast<int>(left)) <= 0) continue;
        const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
        if (got <= 0) break;
        result.text.append(buffer, static_cast<size_t>(got));
    }
    close(pipeEnds[0]);
    // Killed before waitpid, which would otherwise wait for a program that may never end.
    if (timedOut) kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    // An exit code of 3 gives 3; a timeout or death by signal gives -1.
    result.status = !timedOut && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::optional<std::string> TestPdfFolder() {
    const char* folder = std::getenv("TARNVEL_TEST_PDF_DIR");
    if (!folder || !*folder) return std::nullopt;
    return std::string(folder);
}

// In process 4711 the first call with "page" gives "tarnvel-page-4711-1". The process id keeps
// tests running side by side apart, the counter keeps calls within one process apart.
std::string UniqueJobTitle(const std::string& what) {
    static std::atomic<int> counter{0};
    return "tarnvel-" + what + "-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
}

namespace {

// The label must begin the line, and the first such line wins: "Pages:   1" with the label
// "Pages:" gives "1". A label with nothing after it gives an empty string, not nullopt.
std::optional<std::string> ValueAfter(const std::string& text, const std::string& label) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(label, 0) != 0) continue;
        std::string value = line.substr(label.size());
        value.erase(0, value.find_first_not_of(' '));
        return value;
    }
    return std::nullopt;
}

}  // namespace

std::vector<std::string> PdfsTitled(const std::string& folder, const std::string& title) {
    // A landed PDF does not change: its title is read once.
    static std::map<std::string, std::string> titles;
    std::vector<std::string> found;
    std::error_code error;
    // With the error code, a folder that cannot be opened gives an empty list instead of an
    // exception.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        if (entry.path().extension() != ".pdf") continue;
        const std::string path = entry.path().string();
        auto known = titles.find(path);
        if (known == titles.end()) {
            const ProgramOutput info = RunProgram({"pdfinfo", path});
            if (info.status != 0) continue;  // still being written
            // A PDF with no title line is remembered under an empty title, so it is not asked
            // again. A failed pdfinfo is not remembered, so the next call retries it.
            known = titles.emplace(path, ValueAfter(info.text, "Title:").value_or("")).first;
        }
        // cups-pdf puts the job's title in brackets.
        if (known->second == title || known->second == "(" + title + ")") found.push_back(path);
    }
    return found;
}

// lpstat starts a process each time: a tenth of a second between asks.
bool WaitUntilQueueIsEmpty(int timeoutMs) {
    // Empty text is not enough, because an lpstat that failed or timed out may print nothing
    // either.
    return testsupport::WaitFor([] {
        const ProgramOutput pending = RunProgram({"lpstat", "-o"});
        return pending.status == 0 && pending.text.empty();
    }, timeoutMs, 100);
}

std::vector<std::string> WaitForPdfsTitled(const std::string& folder, const std::string& title, int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    if (!testsupport::WaitFor([&] { return !PdfsTitled(folder, title).empty(); }, timeoutMs, 100)) return {};
    // The file may still be growing: it is whole once its job has left the queue.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // The queue gets at least one second, even if the file landed at the last moment: 200 ms left
    // becomes 1000, so the call can outlast timeoutMs. The result is ignored, and the PDFs are
    // listed even if the queue never empties.
    WaitUntilQueueIsEmpty(static_cast<int>(std::max<long long>(left, 1000)));
    // Listed afresh, since more files with the title may have landed during the wait.
    return PdfsTitled(folder, title);
}

std::optional<PdfInfo> ReadPdfInfo(const std::string& pdf) {
    const ProgramOutput info = RunProgram({"pdfinfo", pdf});
    if (info.status != 0) return std::nullopt;
    PdfInfo result;
    if (auto pages = ValueAfter(info.text, "Pages:")) result.pages = std::stoi(*pages);
    // From "595.28 x 841.89 pts (A4)" the stream takes the first number, the "x" and the second
    // number, and leaves the rest. A missing label leaves the defaults of zero.
    if (auto size = ValueAfter(info.text, "Page size:")) {
        std::istringstream words(*size);
        std::string by;
        words >> result.widthPoints >> by >> result.heightPoints;
    }
    if (auto rotation = ValueAfter(info.text, "Page rot:")) result.rotation = std::stoi(*rotation);
    return result;
}

std::vector<PdfImage> ListImages(const std::string& pdf) {
    std::vector<PdfImage> images;
    const ProgramOutput listed = RunProgram({"pdfimages", "-list", pdf});
    if (listed.status != 0) return images;
    std::istringstream lines(listed.text);
    std::string line;
    std::getline(lines, line);  // heading
    std::getline(lines, line);  // rule
    while (std::getline(lines, line)) {
        // page num type width height color comp bpc enc interp object ID x-ppi y-ppi size ratio
        std::istringstream words(line);
        PdfImage image;
        std::string num, type, color, comp, bpc, enc, object, id;
        // Columns are read strictly in order, the unneeded ones into strings. A row that ends
        // early or does not parse is left out.
        if (words >> image.page >> num >> type >> image.width >> image.height >> color >> comp >> bpc >> enc >>
            image.interpolate >> object >> id >> image.xPpi >> image.yPpi) {
            images.push_back(image);
        }
    }
    return images;
}

namespace {

std::optional<PageRender> ReadPpm(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::string magic;
    int width = 0, height = 0, maximum = 0;
    file >> magic >> width >> height >> maximum;
    // Exactly one whitespace byte divides the header from the pixels; skipping more could swallow
    // pixel bytes that look like whitespace.
    file.get();
    if (magic != "P6" || width <= 0 || height <= 0 || maximum != 255) return std::nullopt;
    std::vector<uint8_t> bytes(static_cast<size_t>(width) * height * 3);
    file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A file shorter than its header promises is refused.
    if (!file) return std::nullopt;
    PageRender render;
    render.width = width;
    render.height = height;
    render.pixels.resize(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < render.pixels.size(); ++i) {
        // Bytes 200, 100, 50 become 0x00C86432.
        render.pixels[i] = (uint32_t(bytes[3 * i]) << 16) | (uint32_t(bytes[3 * i + 1]) << 8) | bytes[3 * i + 2];
    }
    return render;
}

std::string ScratchStem(const std::string& scratchFolder, const std::string& what) {
    static std::atomic<int> counter{0};
    return (fs::path(scratchFolder) / (what + "-" + std::to_string(getpid()) + "-" + std::to_string(++counter)))
        .string();
}

}  // namespace

std::optional<PageRender> RenderFirstPage(const std::string& pdf, int dotsPerInch, const std::string& scratchFolder) {
    const std::string stem = ScratchStem(scratchFolder, "page");
    // With -singlefile the output is named stem.ppm, without a page number.
    const ProgramOutput rendered =
        RunProgram({"pdftoppm", "-r", std::to_string(dotsPerInch), "-f", "1", "-l", "1", "-singlefile", pdf, stem});
    if (rendered.status != 0) return std::nullopt;
    std::optional<PageRender> render = ReadPpm(stem + ".ppm");
    std::error_code ignored;
    fs::remove(stem + ".ppm", ignored);
    return render;
}

std::optional<PageRender> ExtractFirstImage(const std::string& pdf, const std::string& scratchFolder) {
    const std::string stem = ScratchStem(scratchFolder, "image");
    const ProgramOutput extracted = RunProgram({"pdfimages", "-f", "1", "-l", "1", pdf, stem}  /* PPM files */);
    if (extracted.status != 0) return std::nullopt;
    // pdfimages numbers its files from 000, so this is the first image on the page.
    std::optional<PageRender> image = ReadPpm(stem + "-000.ppm");
    std::error_code ignored;
    // One file is written per image on the page, so the others are removed along with the one
    // read.
    for (const fs::directory_entry& entry : fs::directory_iterator(scratchFolder, ignored)) {
        if (entry.path().string().rfind(stem, 0) == 0) fs::remove(entry.path(), ignored);
    }
    return image;
}

// A channel value of 240 or less in a single channel already counts as ink. A blank page leaves
// the box at its starting values, so callers should ask Empty() before trusting its edges.
InkBox FindInk(const PageRender& render) {
    InkBox box;
    for (int32_t y = 0; y < render.height; ++y) {
        for (int32_t x = 0; x < render.width; ++x) {
            const uint32_t pixel = render.At(x, y);
            const bool nearWhite = ((pixel >> 16) & 0xFF) > 240 && ((pixel >> 8) & 0xFF) > 240 && (pixel & 0xFF) > 240;
            if (nearWhite) continue;
            box.left = std::min(box.left, x);
            box.top = std::min(box.top, y);
            box.right = std::max(box.right, x);
            box.bottom = std::max(box.bottom, y);
        }
    }
    return box;
}

}  // namespace printtest
