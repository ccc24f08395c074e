// An X server for the tests of the start's display check, as far as a new
// client meets it: it listens where libxcb looks first for a local display
// (the abstract socket "/tmp/.X11-unix/X<number>", so no file is made, on a
// number no other server holds) and answers each connection setup in the
// manner it was made with. Its own thread serves the clients until it is
// destroyed; every wait there is bounded. Made and destroyed on the test's
// thread.
#pragma once

#include <atomic>
#include <string>
#include <thread>

class FakeXServer {
public:
    enum class Manner {
        Silent,        // takes the connection and never answers
        HangUp,        // closes the connection at once
        Refuse,        // answers Failed with `reason`
        Authenticate,  // answers Authenticate with `reason` (padded with zero bytes)
        Accept,        // answers Success with one screen; with a `cookie`, only to a client
                       // that brings it as MIT-MAGIC-COOKIE-1 (else Failed "No protocol specified")
    };
    explicit FakeXServer(Manner manner, std::string reason = {}, std::string cookie = {});
    ~FakeXServer();
    FakeXServer(const FakeXServer&) = delete;
    FakeXServer& operator=(const FakeXServer&) = delete;

    bool listening() const { return listener_ >= 0; }
    int number() const { return number_; }
    // ":<number>"
    std::string display() const { return ":" + std::to_string(number_); }
    // The connections taken so far.
    int clients() const { return clients_.load(); }

private:
    void serve();
    void answer(int client);

    const Manner manner_;
    const std::string reason_;
    const std::string cookie_;
    int listener_ = -1;
    int number_ = -1;
    std::atomic<int> clients_{0};
    std::atomic<bool> stopping_{false};
    std::thread server_;
};
