#pragma once

#include <string>
#include <vector>

namespace QLX::Playground
{

struct ServerHostOptions
{
    // The game server's own database; empty: <persistent data>/EmbeddedCloud/game-server.sqlite.
    std::string databasePath;
    // Where the server's data files are read from; empty: the shipped server/data.
    std::string dataDirectory;
    // A development server: the developer functions ("DebugAdvanceDailyDay", "ResetProgress", coin grants,
    // unlocking every level) are accepted from every player.
    bool development = false;
    // Players for whom the developer functions are accepted on any server.
    std::vector<std::string> testerPlayerIds;
    // Key of the purchase receipts; empty: QLX_IAP_RECEIPT_KEY, else <persistent data>/Secrets/iap_receipt.key.
    std::string receiptKey;
};

// Runs the game's cloud functions inside the embedded cloud: registers every server function with it and hands
// it the shipped economy and remote configuration. The server itself only knows platform/core and platform/io, so
// this is the one place that joins the two.
class ServerHost
{
  public:
    // Replaces an earlier installation. Bad server data throws (IOError, InvalidDataError).
    static void Install(const ServerHostOptions& options = {});
    static void Uninstall();
    static bool IsInstalled();
};

} // namespace QLX::Playground
