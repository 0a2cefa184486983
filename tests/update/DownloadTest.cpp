#include "update/Download.h"

#include "support/LogManager.h"
#include "support/Logger.h"
#include "support/Text.h"
#include "support/VellmarException.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <optional>
#include <random>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Vellmar::HttpLimits;
using Vellmar::Testing::HttpRoute;
using Vellmar::Testing::LoopbackHttpServer;
using Vellmar::Testing::ReadFile;
using Mode = HttpRoute::Mode;

namespace {

constexpr char Aborted[] = "CheckNewsUpdate aborted";
constexpr char NotOk[] = "CheckNewsUpdate download failed; result code was not OK.";
constexpr char ClientError[] = "CheckNewsUpdate download failed due to a wininet error";
constexpr char TooLarge[] = "CheckNewsUpdate download failed; the body exceeds the size limit.";
constexpr char BadScheme[] = "scheme must be http";

std::string RandomBytes(std::size_t size) {
    std::mt19937 random(static_cast<unsigned>(size));
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random());
    return bytes;
}

HttpRoute Route(Mode mode, int status, std::string body, std::vector<std::string> headers = {}) {
    return {.mode = mode,
            .status = status,
            .body = std::move(body),
            .extraHeaders = std::move(headers)};
}

HttpLimits ShortLimits() {
    return {.connectTimeout = 2s, .lowSpeedTime = 30s};
}

class DownloadTest : public ::testing::Test {
protected:
    // Every step is logged, as with /log.
    void SetUp() override { logger->setLevel(3); }

    // Runs a download; the abort flag is set `abortAfter` after the start (at once for 0).
    std::optional<std::string> Run(const std::string& url, const HttpLimits& limits,
                                   std::optional<std::chrono::milliseconds> abortAfter = {}) {
        std::atomic<bool> abort{abortAfter && *abortAfter == 0ms};
        Vellmar::DownloadContext context;
        context.url = Vellmar::Utf8ToWide(url);
        context.checkAbort = [&] {
            if (abort)
                throw std::runtime_error(Aborted);
        };
        context.logger = logger;
        context.limits = limits;
        std::jthread trigger;
        if (abortAfter && *abortAfter > 0ms) {
            trigger = std::jthread([&, delay = *abortAfter] {
                std::this_thread::sleep_for(delay);
                abortedAt = std::chrono::steady_clock::now();
                abort = true;
            });
        }
        std::optional<std::string> error;
        try {
            Vellmar::Download(context, Vellmar::Utf8ToWide(target.string()));
        } catch (const Vellmar::Exception& e) { // its text is in Message(); what() is fixed
            error = e.Message();
        } catch (const std::exception& e) {
            error = e.what();
        }
        returnedAt = std::chrono::steady_clock::now();
        return error;
    }

    bool DirectoryEmpty() const { return fs::is_empty(dir.Path()); }

    std::shared_ptr<Vellmar::Diagnostics::Logger> logger =
        Vellmar::Diagnostics::LogManager::getLogger(L"tests.download");
    Vellmar::Testing::TempDir dir;
    fs::path target = dir / "news.tmp";
    LoopbackHttpServer server;
    std::chrono::steady_clock::time_point abortedAt{}, returnedAt{};
};

struct DownloadCase {
    const char* name;
    HttpRoute route;
    const char* expectedError; // nullptr: success
    HttpLimits limits = ShortLimits();
    std::optional<std::chrono::milliseconds> abortAfter = {};
};

HttpRoute Generated(Mode mode, std::uint64_t size) {
    return {.mode = mode, .body = {}, .generatedSize = size, .extraHeaders = {}};
}

HttpRoute Drip(std::string body) {
    return {
        .mode = Mode::SlowDrip, .body = std::move(body), .extraHeaders = {}, .dripInterval = 20ms};
}

const std::string Archive = RandomBytes(300 * 1024 + 17);

std::vector<DownloadCase> Cases() {
    const HttpLimits lowSpeed{.connectTimeout = 2s, .lowSpeedTime = 1s};
    const HttpLimits capped{.connectTimeout = 2s, .maxBodyBytes = 1 << 20};
    // Each second of allowance beyond `base` is bought by `stepBytes` of declared size.
    const auto totalTime = [](std::chrono::milliseconds base, std::uint64_t stepBytes) {
        return HttpLimits{.connectTimeout = 2s,
                          .totalTimeBase = base,
                          .totalTimePerStep = 1s,
                          .totalTimeStepBytes = stepBytes};
    };
    return {
        {"Ok", Route(Mode::Respond, 200, Archive), nullptr},
        {"EmptyBody", Route(Mode::Respond, 200, ""), nullptr},
        {"ServerError", Route(Mode::Respond, 500, "oops"), NotOk},
        {"StallAborted", Route(Mode::StallAfterHeaders, 200, Archive), Aborted, ShortLimits(),
         300ms},
        {"AbortedBeforeStart", Route(Mode::Respond, 200, Archive), Aborted, ShortLimits(), 0ms},
        {"StallTimesOut", Route(Mode::StallAfterHeaders, 200, Archive), ClientError, lowSpeed},
        // 50 bytes a second passes the low-speed rule, never the overall limit.
        {"TrickleEndsAtTheTotalTime", Drip(std::string(200, 'x')), ClientError,
         totalTime(500ms, 1 << 30)},
        {"DeclaredSizeExtendsTheTotalTime", Drip(std::string(40, 'x')), nullptr,
         totalTime(300ms, 10)},
        {"ResetMidBody", Route(Mode::ResetMidBody, 200, Archive), ClientError},
        {"TruncatedBody", Route(Mode::TruncateBody, 200, Archive), ClientError},
        {"EndlessBodyCapped", Generated(Mode::Endless, 0), TooLarge, capped},
        {"AnnouncedBodyOverCap", Generated(Mode::Respond, 2 << 20), TooLarge, capped},
        {"RedirectFollowed", Route(Mode::Respond, 302, "<a>moved</a>", {"Location: /final.rar"}),
         nullptr},
        {"RedirectToFtpRefused",
         Route(Mode::Respond, 302, "", {"Location: ftp://127.0.0.1/final.rar"}), ClientError},
    };
}

class DownloadTable : public DownloadTest, public ::testing::WithParamInterface<DownloadCase> {};

TEST_P(DownloadTable, OutcomeAndFileLeftBehind) {
    const DownloadCase& c = GetParam();
    server.Route("/news.rar", c.route);
    server.Route("/final.rar", Route(Mode::Respond, 200, Archive));
    const auto started = std::chrono::steady_clock::now();

    const std::optional<std::string> error = Run(server.Url("/news.rar"), c.limits, c.abortAfter);

    if (c.expectedError == nullptr) {
        ASSERT_FALSE(error) << *error;
        ASSERT_TRUE(fs::is_regular_file(target));
        EXPECT_EQ(ReadFile(target), c.route.status == 200 ? c.route.body : Archive);
    } else {
        EXPECT_EQ(error.value_or("success"), c.expectedError);
        EXPECT_TRUE(DirectoryEmpty());
    }
    if (c.abortAfter && *c.abortAfter > 0ms) {
        EXPECT_LT(returnedAt - abortedAt, 1s);
    }
    if (c.abortAfter && *c.abortAfter == 0ms) {
        EXPECT_TRUE(server.Requests().empty());
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
}

INSTANTIATE_TEST_SUITE_P(Loopback, DownloadTable, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HttpLimitsTest, TotalTimeIsFiveMinutesPlusOnePerHundredMegabytes) {
    const HttpLimits limits;
    EXPECT_EQ(limits.TotalTime(-1), 5min) << "unknown size";
    EXPECT_EQ(limits.TotalTime(250'000'000), 7min + 30s);
}

TEST_F(DownloadTest, NotFoundReturnsAndRemovesReadOnlyTarget) {
    dir.Write("news.tmp", "stale");
    dir.MakeReadOnly("news.tmp");
    server.Route("/news.rar", Route(Mode::Respond, 404, "not here"));

    EXPECT_FALSE(Run(server.Url("/news.rar"), ShortLimits()));
    EXPECT_TRUE(DirectoryEmpty());
    EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(DownloadTest, OtherSchemesFailBeforeAnyNetworkUse) {
    for (const std::string& url :
         {"ftp://127.0.0.1:" + std::to_string(server.Port()) + "/news.rar",
          std::string("file:///etc/hostname"), std::string("news.rar"), std::string("")}) {
        EXPECT_EQ(Run(url, ShortLimits()), BadScheme) << url;
    }
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_TRUE(DirectoryEmpty());
}

TEST_F(DownloadTest, RequestReachesServerAsWritten) {
    const std::string target = "/dir/news.rar?v=1&lang=en%20US&x=..%2F";
    server.Route(target, Route(Mode::Respond, 200, "body"));
    const std::string url =
        "http://user:secret@127.0.0.1:" + std::to_string(server.Port()) + target + "#top";

    ASSERT_FALSE(Run(url, ShortLimits()));

    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto& request = requests[0];
    EXPECT_EQ(request.requestLine, "GET " + target + " HTTP/1.1");
    const std::pair<const char*, std::string> headers[] = {
        {"User-Agent", "Vellmar Launcher Session"},
        {"Accept", "text/*"},
        {"Cache-Control", "no-cache"},
        {"Pragma", "no-cache"},
        {"Host", "127.0.0.1:" + std::to_string(server.Port())}};
    for (const auto& [name, value] : headers)
        EXPECT_EQ(request.Values(name), std::vector<std::string>{value}) << name;
    EXPECT_TRUE(request.Values("Authorization").empty());
}

} // namespace
