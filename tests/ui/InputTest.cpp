// The input reader: lines as they arrive on a pipe, their ends, long lines, the end of input, and
// the hook that takes lines while a search runs.

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "support/ConsoleSupport.h"
#include "ui/Input.h"

namespace {

// Standard input on a pipe the test writes to and may close.
class PipeInput : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(pipe(fds), 0);
        previous = SetInputDescriptor(fds[0]);
    }
    void TearDown() override {
        SetInputHook(nullptr);
        SetInputDescriptor(previous);
        for (int fd : fds)
            if (fd >= 0) close(fd);
    }
    void Send(const std::string& bytes) {
        for (size_t done = 0; done < bytes.size();) {
            const ssize_t n = write(fds[1], bytes.data() + done, bytes.size() - done);
            ASSERT_GT(n, 0);
            done += size_t(n);
        }
    }
    void CloseWriter() {
        close(fds[1]);
        fds[1] = -1;
    }
    static std::string Next() {
        std::string line;
        EXPECT_TRUE(NextInputLine(line));
        return line;
    }
    int fds[2] = {-1, -1};
    int previous = 0;
};

TEST_F(PipeInput, LinesEndAtALineFeedACarriageReturnOrBoth) {
    Send("go\r\nstop\risready\n\n  padded  \n");
    EXPECT_EQ(Next(), "go");
    EXPECT_EQ(Next(), "stop");
    EXPECT_EQ(Next(), "isready");
    EXPECT_EQ(Next(), "");  // an empty line is a line (it aborts a prompt)
    EXPECT_EQ(Next(), "padded");
    Send("par");
    Send("tial\nnext\n");
    EXPECT_EQ(Next(), "partial");
    EXPECT_EQ(Next(), "next");
    EXPECT_FALSE(InputEnded());
}

TEST_F(PipeInput, LongLinesAreReadWholeAndOverlongOnesCut) {
    const std::string first(5000, 'a'), second(1 << 20, 'b');
    Send(first + "\n" + second + "\n");
    EXPECT_EQ(Next(), first);
    EXPECT_EQ(Next(), second);

    const std::string out = Captured([&] {
        Send(std::string(MaxInputLineBytes + 100, 'c') + "\nafter\n");
        EXPECT_EQ(Next().size(), MaxInputLineBytes);
        EXPECT_EQ(Next(), "after");
    });
    EXPECT_EQ(Lines(out).size(), 1u);
    EXPECT_TRUE(StartsWith(out, "info string input line longer than")) << out;
}

TEST_F(PipeInput, NulBytesEndTheLine) {
    Send(std::string("go\0 depth 5\n", 12) + "next\n");
    EXPECT_EQ(Next(), "go");
    EXPECT_EQ(Next(), "next");
}

TEST_F(PipeInput, EndOfInputKeepsALastLineWithoutItsEnd) {
    Send("last line without end");
    CloseWriter();
    EXPECT_EQ(Next(), "last line without end");
    std::string line;
    EXPECT_FALSE(NextInputLine(line));
    EXPECT_TRUE(InputEnded());
    EXPECT_EQ(WaitForLine(), "");
}

TEST_F(PipeInput, TheHookTakesLinesAsTheyComeAndThoseWaitingUpToTheNextGo) {
    // Lines that came before the hook: offered up to the next search, which stays queued with the
    // rest.
    Send("isready\nposition startpos\ngo depth 3\nstop\n");
    std::vector<std::string> seen;
    std::string line;
    ASSERT_TRUE(NextInputLine(line));
    EXPECT_EQ(line, "isready");
    while (PendingInputLines() < 3) std::this_thread::yield();  // the reader has queued the rest
    SetInputHook([&seen](const std::string& l) {
        seen.push_back(l);
        return l == "stop" || l == "ponderhit";
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"position startpos"}));

    // Lines that come now: taken or queued as the hook says; the end of the input is told as "".
    Send("ponderhit\nucinewgame\n");
    CloseWriter();
    EXPECT_EQ(Next(), "position startpos");
    EXPECT_EQ(Next(), "go depth 3");
    EXPECT_EQ(Next(), "stop");
    EXPECT_EQ(Next(), "ucinewgame");
    EXPECT_FALSE(NextInputLine(line));
    EXPECT_EQ(seen, (std::vector<std::string>{"position startpos", "ponderhit", "ucinewgame", ""}));
}

}  // namespace
