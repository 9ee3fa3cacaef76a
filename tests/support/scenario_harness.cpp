/*
 * Builds one shell command from a script and options, lets it run to its end under a time limit,
 * then turns the files it leaves into a ScenarioRun. Standard error is scanned first, for the time
 * limit's message and sanitizer reports, and then the JSON trace is read into lines. The query
 * methods only filter those lines, so they see them in trace order. Failures are raised with
 * EXPECT, not ASSERT, so the caller still gets the run and can check what was recorded.
 */
#include "support/scenario_harness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sys/wait.h>

namespace hdtest {

// Each trace line must be a JSON object, since value() throws on anything else; a line without a
// type reads as "" and does not match a named type.
std::vector<nlohmann::json> ScenarioRun::ofType(const std::string& type) const {
    std::vector<nlohmann::json> out;
    for (auto& l : lines)
        if (l.value("type", "") == type)
            out.push_back(l);
    return out;
}

std::vector<nlohmann::json> ScenarioRun::where(const std::string& type, const std::string& field,
                                               const nlohmann::json& value) const {
    std::vector<nlohmann::json> out;
    // The contains() check has to come before l[field]: the lines are const here, and reading an
    // absent key from a const json object is undefined.
    for (auto& l : lines)
        if (l.value("type", "") == type && l.contains(field) && l[field] == value)
            out.push_back(l);
    return out;
}

std::optional<nlohmann::json> ScenarioRun::first(const std::string& type, const std::string& field,
                                                 const nlohmann::json& value) const {
    auto all = where(type, field, value);
    if (all.empty())
        return std::nullopt;
    return all.front();
}

// The counter moves only on matching lines, because && skips seen++ otherwise. With nth = 1 the
// first match compares 0 and raises seen to 1, and the second returns its frame.
std::optional<long> ScenarioRun::readyFrame(const std::string& scene, int nth) const {
    int seen = 0;
    for (auto& l : lines) {
        bool ready = l.value("type", "") == "scene" && l.value("name", "") == scene &&
                     l.value("phase", "") == "ready";
        if (ready && seen++ == nth)
            return l["frame"].get<long>();
    }
    return std::nullopt;
}

std::vector<nlohmann::json> ScenarioRun::storeWrites(const std::string& key) const {
    return where("store", "key", key);
}

// Makes one shell word of any text: it's becomes 'it'\''s', closing the quotes, adding an escaped
// quote and opening them again.
static std::string quote(const std::string& s) {
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

ScenarioRun runScenario(const std::string& name, const std::string& script,
                        const ScenarioOptions& options) {
    ScenarioRun run;
    run.dir = std::filesystem::current_path() / "scenario-runs" / name;
    // Clears what an earlier run of the same name left, so an old trace can't pass for this one's.
    // Two runs in one test need different names if both folders matter.
    std::filesystem::remove_all(run.dir);
    std::filesystem::create_directories(run.dir);
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before the command starts.
    std::ofstream(run.dir / "script.txt") << script;
    std::string dataDir = options.dataDir.empty() ? (run.dir / "data").string() : options.dataDir;
    // Appended piece by piece: GCC 12 at -O3 reports a false -Wrestrict for "literal" + string&&.
    std::string command("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout --verbose -k 5 ");
    command.append(std::to_string(options.timeoutSeconds))
        .append(" ")
        .append(quote(options.binary.empty() ? HD_GAME_BINARY : options.binary))
        .append(options.windowed ? "" : " --headless")
        .append(" --script ")
        .append(quote((run.dir / "script.txt").string()))
        .append(" --trace ")
        .append(quote((run.dir / "trace.jsonl").string()))
        .append(" --data-dir ")
        .append(quote(dataDir));
    for (auto& a : options.extraArgs)
        command.append(" ").append(quote(a));
    // The redirection covers timeout as well as the program it starts, which is why the loop below
    // finds both kinds of message in one file.
    command.append(" 2> ").append(quote((run.dir / "stderr.txt").string()));
    int raw = std::system(command.c_str());
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    bool reported = false;
    std::ifstream errors(run.dir / "stderr.txt");
    for (std::string line; std::getline(errors, line);) {
        // timeout(1) says so on stderr when it has to stop the run.
        if (line.starts_with("timeout: sending signal"))
            run.hung = true;
        bool report = line.find("Sanitizer") != std::string::npos ||
                      line.find("runtime error:") != std::string::npos;
        // Only the first matching line fails the test; a report spans many lines and would
        // otherwise fail once for each.
        EXPECT_FALSE(report && !reported)
            << name << ": " << line << " (see " << (run.dir / "stderr.txt") << ")";
        reported |= report;
    }
    // timeout exits normally with a code of its own after stopping a run, which must not be taken
    // for the game's status.
    if (run.hung)
        run.status = -1;
    EXPECT_FALSE(run.hung) << name << ": still running after " << options.timeoutSeconds << " s";
    std::ifstream in(run.dir / "trace.jsonl");
    for (std::string line; std::getline(in, line);) {
        // With exceptions off, a line that does not parse, such as one cut short by a kill, comes
        // back as discarded: it fails the test but the rest is still read.
        auto parsed = nlohmann::json::parse(line, nullptr, false);
        EXPECT_FALSE(parsed.is_discarded()) << "bad trace line: " << line;
        if (!parsed.is_discarded())
            run.lines.push_back(parsed);
    }
    if (!options.allowMissingFiles) {
        for (auto& l : run.ofType("log")) {
            std::string text = l.value("text", "");
            EXPECT_EQ(text.find("missing file"), std::string::npos) << name << ": " << text;
        }
    }
    EXPECT_FALSE(run.lines.empty()) << name << ": no trace; see " << (run.dir / "stderr.txt");
    if (!run.lines.empty()) {
        EXPECT_EQ(run.lines.back().value("type", ""), "end")
            << name << ": the trace did not end cleanly";
    }
    return run;
}

} // namespace hdtest
