// SPDX-License-Identifier: GPL-3.0-or-later
// `tallyra db init | publish | status | pull` against a real PostgreSQL
// server: usage errors, a whole round of stations publishing and a
// supervisor pulling, the refusals with their exit statuses, grants made by
// init, and four stations publishing at once through the program itself.
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include <gtest/gtest.h>

#include "../core/collect/census.h"
#include "../core/collect/pgtest.h"
#include "cliutil.h"
#include "data/tpxdatahandler.h"
#include "dbcommand.h"
#include "shell/langtext.h"

namespace tallyra::cli {
namespace {

using core::testing::CensusFile;
using core::testing::CensusScript;
using core::testing::ReadAll;
using core::testing::TCensusRecord;
using core::testing::TTempDir;
using core::testing::TTestDatabase;
using core::testing::WriteAll;

struct TRun {
    int Status;
    std::string Out, Err;
};

TRun Db(std::vector<std::string> args) {
    std::ostringstream out, err;
    const int status = RunDb(args, out, err);
    core::SetCurrentLanguage(core::LangEnglish);
    return {status, out.str(), err.str()};
}

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A test database and a folder for data files.
struct TDbRound {
    TTestDatabase Base;
    TTempDir Dir;
    std::string Info = Base.Info();
    TRun Run(std::vector<std::string> args) {
        args.push_back("--db");
        args.push_back(Info);
        return Db(args);
    }
    std::string File(const std::string& name, const std::string& bytes) {
        WriteAll(Dir.File(name), bytes);
        return Dir.File(name);
    }
};

TEST(DbCommand, UsageErrorsExitWithTwo) {
    const std::string out = "/tmp/unused.dat";
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{}, "Usage: tallyra db COMMAND"},
        {{"frob"}, "unknown command 'frob'"},
        {{"init"}, "give one script"},
        {{"publish", CensusScript}, "give a script and a data file"},
        {{"status", CensusScript, "--db", "host=/tmp user=x password=geheim"},
         "The connection string holds a password."},
        {{"status", CensusScript, "--db", "postgresql://x:geheim@localhost/db"},
         "The connection string holds a password."},
        {{"pull", CensusScript, out, "--survey", "Spis-2026"}, "cannot name a survey"},
        {{"init", CensusScript, "--print-grants"}, "name the roles"},
        {{"init", CensusScript, "--station-role", "st1"}, "--station-role takes ROLE=STATION"},
        {{"init", CensusScript, "--supervisor", "boss"}, "say --print-grants or --grant"},
        {{"publish", CensusScript, out, "--station", ""}, "--station and --operator take a name"},
        {{"status", CensusScript, "--bogus"}, "unknown option '--bogus'"},
    };
    for (const auto& [args, says] : cases) {
        const TRun r = Db(args);
        EXPECT_EQ(r.Status, ExitUsage) << says;
        EXPECT_TRUE(Has(r.Err, says)) << r.Err;
        EXPECT_FALSE(Has(r.Err, "geheim")) << r.Err;
    }
    EXPECT_EQ(Db({"--help"}).Status, ExitOk);
    EXPECT_TRUE(Has(Db({"pull", "--help"}).Out, "Usage: tallyra db pull SCRIPT OUT.dat"));
}

TEST(DbCommand, StationsPublishAndASupervisorPullsTheWholeSurvey) {
    TDbRound t;
    const TRun init = t.Run({"init", CensusScript});
    EXPECT_EQ(init.Status, ExitOk) << init.Err;
    EXPECT_EQ(init.Out,
              "Survey \"census\": tables \"census\" and \"census_history\" created (11 fields).\n");
    EXPECT_EQ(t.Run({"init", CensusScript}).Out,
              "Survey \"census\": tables \"census\" and \"census_history\" fit the script (11 "
              "fields).\n");

    const std::string a = t.File("a.dat", CensusFile(30, 1));
    const std::string b = t.File("b.dat", CensusFile(20, 21));  // identifiers 21-30 twice
    const TRun first =
        t.Run({"publish", CensusScript, a, "--station", "st01", "--operator", "ewa"});
    EXPECT_EQ(first.Status, ExitOk) << first.Err;
    EXPECT_EQ(first.Out,
              "Survey \"census\", station \"st01\", file \"a.dat\": 30 records, 30 new, 0 changed "
              "(earlier versions kept in the history), 0 unchanged.\n");
    EXPECT_TRUE(Has(t.Run({"publish", CensusScript, a, "--station", "st01"}).Out,
                    "30 records, 0 new, 0 changed (earlier versions kept in the history), 30 "
                    "unchanged."));
    ::setenv("TALLYRA_OPERATOR", "Józef", 1);
    EXPECT_EQ(t.Run({"publish", CensusScript, b, "--station", "st02"}).Status, ExitOk);
    ::unsetenv("TALLYRA_OPERATOR");

    const TRun status = t.Run({"status", CensusScript});
    EXPECT_EQ(status.Status, ExitOk) << status.Err;
    EXPECT_TRUE(Has(status.Out, "Survey \"census\": 50 records.\n")) << status.Out;
    EXPECT_TRUE(Has(status.Out, "\nst01          30  ")) << status.Out;
    EXPECT_TRUE(Has(status.Out, "\nJózef          20  ")) << status.Out;
    EXPECT_TRUE(Has(status.Out,
                    "(a questionnaire keyed twice): 10\n  00021: st01 a.dat record "
                    "21, st02 b.dat record 1\n"))
        << status.Out;

    // The JSON as a program reads it.
    const TRun json = t.Run({"status", CensusScript, "--json"});
    const std::string jsonFile = t.File("status.json", json.Out);
    const std::string check =
        "/usr/bin/python3 -c 'import json,sys; s=json.load(open(sys.argv[1])); "
        "assert s[\"records\"]==50; "
        "assert [(x[\"station\"],x[\"records\"]) for x in s[\"stations\"]]==[(\"st01\",30),"
        "(\"st02\",20)]; "
        "assert sorted((x[\"operator\"],x[\"records\"]) for x in s[\"operators\"])=="
        "[(\"Józef\",20),(\"ewa\",30)]; "
        "assert len(s[\"duplicates\"])==10; "
        "assert s[\"duplicates\"][0]==dict(identifier=\"00021\",stations=[\"st01\",\"st02\"],"
        "rows=[dict(station=\"st01\",file=\"a.dat\",record=21),dict(station=\"st02\","
        "file=\"b.dat\",record=1)])' " +
        jsonFile;
    EXPECT_EQ(std::system(check.c_str()), 0) << json.Out;

    const std::string out = t.Dir.File("all.dat");
    const TRun pull = t.Run({"pull", CensusScript, out});
    EXPECT_EQ(pull.Status, ExitOk) << pull.Err;
    EXPECT_EQ(pull.Out, "50 records written to " + out + ".\n");
    EXPECT_TRUE(Has(pull.Err,
                    "record identifier 00021 is held by 2 rows: st01 a.dat record 21, "
                    "st02 b.dat record 1\n"))
        << pull.Err;
    EXPECT_TRUE(Has(pull.Err, "10 record identifiers are held by more than one row"));
    std::string expected = CensusFile(30, 1).substr(0, 20 * 120);
    for (int i = 0; i < 10; ++i)
        expected += CensusFile(30, 1).substr(size_t(20 + i) * 120, 120) +
                    CensusFile(20, 21).substr(size_t(i) * 120, 120);
    expected += CensusFile(20, 21).substr(10 * 120);
    EXPECT_EQ(ReadAll(out), expected);

    const TRun again = t.Run({"pull", CensusScript, out, "--station", "st02"});
    EXPECT_EQ(again.Status, ExitFound);
    EXPECT_TRUE(Has(again.Err, "exists already (--force replaces it)"));
    EXPECT_EQ(t.Run({"pull", CensusScript, out, "--station", "st02", "--force"}).Status, ExitOk);
    EXPECT_EQ(ReadAll(out), CensusFile(20, 21));
}

TEST(DbCommand, RefusalsExitWithOneAndSayWhy) {
    TDbRound t;
    ASSERT_EQ(t.Run({"init", CensusScript}).Status, ExitOk);
    // A script whose field layout changed.
    std::string text = ReadAll(CensusScript);
    text.replace(text.find("varname=dochod width=11"), 23, "varname=dochod width=10");
    const std::string changed = t.File("census.slo", text);
    const TRun init = t.Run({"init", changed});
    EXPECT_EQ(init.Status, ExitFound);
    EXPECT_TRUE(Has(init.Err,
                    "Field 10: the database has \"DOCHOD 68 11 number\", the script "
                    "\"DOCHOD 68 10 number\"."))
        << init.Err;
    EXPECT_EQ(t.Run({"init", changed, "--survey", "census_v2"}).Status, ExitOk);

    // A data file of another layout, and one a station holds open.
    const std::string wrong = t.File("wrong.dat", "12345\r\n");
    const TRun mismatch = t.Run({"publish", CensusScript, wrong});
    EXPECT_EQ(mismatch.Status, ExitFound);
    EXPECT_TRUE(Has(mismatch.Err, "The data structure does not correspond with the script."))
        << mismatch.Err;
    const std::string open = t.File("open.dat", CensusFile(2));
    {
        core::testing::TScript script(ReadAll(CensusScript));
        const auto store =
            core::TPXDataHandler::CreateForFile(*script.Dictionary, false, nullptr, open);
        const TRun inUse = t.Run({"publish", CensusScript, open});
        EXPECT_EQ(inUse.Status, ExitFound);
        EXPECT_TRUE(Has(inUse.Err, "possibly in use")) << inUse.Err;
    }
    EXPECT_EQ(t.Run({"publish", CensusScript, open}).Status, ExitOk);

    // No server there: the socket is named, and no output file appears.
    const std::string out = t.Dir.File("out.dat");
    t.Info = "host=" + t.Dir.Path + " dbname=x";
    const TRun away = t.Run({"pull", CensusScript, out});
    EXPECT_EQ(away.Status, ExitFound);
    EXPECT_TRUE(Has(away.Err, "Cannot connect to the database server (socket " + t.Dir.Path +
                                  "/.s.PGSQL.5432)."))
        << away.Err;
    EXPECT_FALSE(std::filesystem::exists(out));
}

TEST(DbCommand, InitGrantsTheRolesAndAStationMayWriteOnlyItsOwnRows) {
    TDbRound t;
    const std::string station = t.Base.CreateRole("st1", "haslo1");
    const std::string boss = t.Base.CreateRole("boss", "haslo2");
    const TRun print = t.Run({"init", CensusScript, "--station-role", station + "=st01,st01b",
                              "--supervisor", boss, "--print-grants"});
    EXPECT_EQ(print.Status, ExitOk) << print.Err;
    EXPECT_TRUE(Has(print.Out, "GRANT SELECT, INSERT, UPDATE ON \"census\" TO \"" + station +
                                   "\";\nINSERT INTO tallyra_stations (station, role) VALUES "
                                   "('st01', '" +
                                   station + "')"))
        << print.Out;
    EXPECT_TRUE(Has(print.Out, "-- role \"" + boss + "\" exists already\n"));
    EXPECT_EQ(t.Base.Value("SELECT count(*) FROM tallyra_stations"), "0");  // only printed
    EXPECT_EQ(t.Run({"init", CensusScript, "--station-role", station + "=st01,st01b",
                     "--supervisor", boss, "--grant"})
                  .Status,
              ExitOk);

    const std::string a = t.File("a.dat", CensusFile(5));
    t.Info = t.Base.InfoWithPassword(station, "haslo1");
    EXPECT_EQ(t.Run({"publish", CensusScript, a, "--station", "st01b"}).Status, ExitOk);
    const TRun other = t.Run({"publish", CensusScript, a, "--station", "st02"});
    EXPECT_EQ(other.Status, ExitFound);
    EXPECT_TRUE(Has(other.Err, "The database refused role \"" + station +
                                   "\" the right to do "
                                   "this."))
        << other.Err;
    t.Info = t.Base.InfoWithPassword(station, "wrong");
    const TRun refused = t.Run({"status", CensusScript});
    EXPECT_EQ(refused.Status, ExitFound);
    EXPECT_TRUE(Has(refused.Err, "refused the login of role \"" + station + "\"")) << refused.Err;
    t.Info = t.Base.InfoWithPassword(boss, "haslo2");
    EXPECT_TRUE(Has(t.Run({"status", CensusScript}).Out, "Survey \"census\": 5 records."));
}

TEST(DbCommand, FourStationsPublishingAtOnceLoseAndDuplicateNothing) {
    TDbRound t;
    ASSERT_EQ(t.Run({"init", CensusScript}).Status, ExitOk);
    const std::string a = t.File("a.dat", CensusFile(3000, 1));
    const std::string b = t.File("b.dat", CensusFile(3000, 2001));
    // st01 publishes a.dat twice at once; st03 has a copy of it.
    const std::pair<const char*, std::string> publishers[] = {
        {"st01", a}, {"st01", a}, {"st02", b}, {"st03", a}};
    std::string script;
    for (const auto& [station, file] : publishers)
        script += std::string(TALLYRA_CLI_PATH) + " db publish '" + CensusScript + "' '" + file +
                  "' --station " + station + " --db '" + t.Info + "' >/dev/null & p=\"$p $!\"\n";
    script += "s=0; for x in $p; do wait $x || s=1; done; exit $s\n";
    const std::string file = t.File("run.sh", script);
    EXPECT_EQ(std::system(("sh " + file).c_str()), 0);
    EXPECT_EQ(t.Base.Value("SELECT count(*) || ' ' || count(DISTINCT (_station, _file, _record)) "
                           "FROM census"),
              "9000 9000");
    EXPECT_EQ(t.Base.Value("SELECT count(*) FROM census_history"), "0");
    for (const auto& [station, file] : publishers) {
        const std::string out = t.Dir.File(std::string(station) + ".out");
        EXPECT_EQ(t.Run({"pull", CensusScript, out, "--station", station, "--force"}).Status,
                  ExitOk);
        EXPECT_EQ(ReadAll(out), ReadAll(file)) << station;
    }
    const TRun status = t.Run({"status", CensusScript});
    EXPECT_TRUE(Has(status.Out, "(a questionnaire keyed twice): 3000\n")) << status.Out;
}

}  // namespace
}  // namespace tallyra::cli
