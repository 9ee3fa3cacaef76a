// Runs the game binary headless on a scenario script and reads its trace.
// Every run fails the test on a "missing file" log line, so a name the code
// asks for and the asset tree lacks is caught as soon as a scene uses it.
#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace hdtest {

struct ScenarioRun {
    int status = -1;   // the exit status; -1 when killed by a signal
    bool hung = false; // killed after the run's time ran out
    std::vector<nlohmann::json> lines;
    std::filesystem::path dir; // holds the script, trace, data folder and screenshots

    // Lines of one type, in order.
    std::vector<nlohmann::json> ofType(const std::string& type) const;
    // Lines of one type whose field equals a value.
    std::vector<nlohmann::json> where(const std::string& type, const std::string& field,
                                      const nlohmann::json& value) const;
    // The first line of a type whose field equals a value, if any.
    std::optional<nlohmann::json> first(const std::string& type, const std::string& field,
                                        const nlohmann::json& value) const;
    // The frame of the `ready` line of the n-th scene (0-based) named so.
    std::optional<long> readyFrame(const std::string& scene, int nth = 0) const;
    // Store writes of a key, in order.
    std::vector<nlohmann::json> storeWrites(const std::string& key) const;
};

struct ScenarioOptions {
    std::string dataDir; // empty: a fresh folder inside the run's folder
    std::string binary;  // empty: the game; else a program taking the game's options
    std::vector<std::string> extraArgs;
    bool allowMissingFiles = false; // only for tests about missing files
    bool windowed = false; // a window on SDL's dummy video driver, in real time, not --headless
    double timeoutSeconds = 300; // a run still going after this is killed and fails
};

// Runs the game with a script, headless unless asked otherwise; the run's folder is kept under the
// build's test output. A run that hangs, or whose stderr holds a sanitizer report, fails the test.
ScenarioRun runScenario(const std::string& name, const std::string& script,
                        const ScenarioOptions& options = {});

} // namespace hdtest
