// Replay lines that drive and read the local services: "service ..." and
// "expect service ...". Commands act between frames; what a service answers reaches the
// game at the next frame's input stage.

#include "platform/core/Log.h"
#include "platform/scene_io/ReplayCommands.h"
#include "platform/sdk/LocalAds.h"
#include "platform/sdk/LocalConsent.h"
#include "platform/sdk/LocalGames.h"
#include "platform/sdk/LocalMediation.h"
#include "platform/sdk/LocalRecords.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace hy {

namespace {

using replay::Action;

// The dereference relies on adFormatFromName knowing each word in this list, so a new word has to
// be added in both places.
AdFormat format(ReplayArgs& a) {
    return *adFormatFromName(a.oneOf("FORMAT", {"banner", "interstitial", "appopen", "rewarded"}));
}

// A JSON string gives its content; other values give their JSON text, so 5 becomes "5" and null
// becomes "null". Callers for which null means "nothing" read the value themselves instead.
std::string textValue(ReplayArgs& a, const char* what) {
    auto v = a.text(what);
    return v.json.is_string() ? v.json.get<std::string>() : v.json.dump();
}

// A push token's argument: a parse error names what is wrong, never the text, so a token
// cannot reach the error output.
template <class F> auto secret(const char* what, F read) {
    // The new error is built from `what` and fixed words, with nothing taken from the caught one.
    // Other kinds of exception pass through unchanged.
    try {
        return read();
    } catch (const ReplayLineError&) {
        throw ReplayLineError(std::string(what) +
                              ": expected a push token (one word or a JSON string) or null; "
                              "the text is not shown");
    }
}

// An empty string means success and other text is the failure message. The actions below follow
// the same convention.
std::string compare(const std::string& expected, const std::string& got) {
    return expected == got ? std::string() : "expected " + expected + ", got " + got;
}
std::string compare(long expected, long got) {
    return compare(std::to_string(expected), std::to_string(got));
}

// Arguments are read and checked while the line is parsed. The returned action holds copies of
// them and touches the local ads when it runs, so a malformed line fails before it has changed
// anything. The other parsers here work the same way.
Action adsCommand(ReplayArgs& a) {
    std::string what =
        a.oneOf("service ads command", {"init", "fill", "loaddelay", "failopen", "reward", "close", "paid"});
    if (what == "init") {
        bool ok = a.oneOf("result", {"ok", "fail"}) == "ok";
        a.end();
        return [ok] {
            localAds().config().initOk = ok;
            return std::string();
        };
    }
    if (what == "fill") {
        AdFormat f = format(a);
        bool ok = a.oneOf("result", {"ok", "fail"}) == "ok";
        // The error text is optional: "fill rewarded fail" stores a failure with an empty text.
        std::string error = a.atEnd() ? std::string() : textValue(a, "error text");
        return [f, ok, error] {
            // Replaces result and text together, so a later "ok" without a text also clears the
            // old error. The format's enum value is the index.
            localAds().config().fill[size_t(f)] = {ok, error};
            return std::string();
        };
    }
    if (what == "loaddelay") {
        double s = a.number("SECONDS");
        a.end();
        // Checked here rather than in the action, so a bad delay is reported as an error in the
        // line.
        if (s < 0) throw ReplayLineError("SECONDS must not be negative");
        return [s] {
            localAds().config().loadDelay = s;
            return std::string();
        };
    }
    if (what == "failopen") {
        AdFormat f = format(a);
        // format() accepts "banner" as a word, so the full-screen restriction needs its own check.
        if (f == AdFormat::Banner) throw ReplayLineError("failopen takes a full-screen format");
        std::string error = textValue(a, "error text");
        return [f, error] {
            localAds().failNextOpen(f, error);
            return std::string();
        };
    }
    if (what == "reward") {
        double amount = a.number("AMOUNT");
        std::string type = textValue(a, "TYPE");
        return [amount, type] {
            localAds().reward(amount, type);
            return std::string();
        };
    }
    if (what == "close") {
        a.end();
        return [] {
            // Has to be asked when the action runs, since what is on screen depends on the frames
            // before it.
            if (!localAds().onScreen()) return std::string("expected a full-screen ad on screen, got none");
            localAds().close();
            return std::string();
        };
    }
    // The remaining command is "paid". Its action fails when the local ads hold no ad of that
    // format, because there is then nothing to attach the payment to.
    AdFormat f = format(a);
    long micros = a.integer("MICROS");
    std::string currency = a.word("CURRENCY");
    a.end();
    return [f, micros, currency] {
        if (!localAds().paid(f, micros, currency))
            return std::string("expected a held ") + adFormatName(f) + " ad, got none";
        return std::string();
    };
}

Action consentCommand(ReplayArgs& a) {
    std::string what = a.oneOf("service consent command", {"status", "form", "updateerror", "dismiss"});
    if (what == "status") {
        // As with ad formats, each word listed here must be known to consentStatusFromName, since
        // the result is dereferenced unchecked.
        auto s =
            *consentStatusFromName(a.oneOf("status", {"unknown", "notrequired", "required", "obtained"}));
        a.end();
        return [s] {
            localConsent().setStatus(s);
            return std::string();
        };
    }
    if (what == "form") {
        bool on = a.oneOf("form", {"available", "none"}) == "available";
        a.end();
        return [on] {
            localConsent().setFormAvailable(on);
            return std::string();
        };
    }
    if (what == "updateerror") {
        // Read as a raw value to tell null from text: null clears the error, while an empty string
        // still sets one.
        auto v = a.value("error text", false);
        if (!v.json.is_null() && !v.json.is_string()) throw ReplayLineError("expected an error text or null");
        std::optional<std::string> e;
        if (v.json.is_string()) e = v.json.get<std::string>();
        return [e] {
            localConsent().setUpdateError(e);
            return std::string();
        };
    }
    // What is left is "dismiss", which fails if no consent form is on screen at that moment.
    a.end();
    return [] {
        if (!localConsent().dismiss()) return std::string("expected a consent form on screen, got none");
        return std::string();
    };
}

Action facadeCommand(ReplayArgs& a) {
    std::string what = a.oneOf("service facade command",
                               {"rewarded", "interstitial", "complete", "close", "consentrecorded", "debug"});
    if (what == "rewarded" || what == "interstitial") {
        bool on = a.oneOf("availability", {"available", "none"}) == "available";
        a.end();
        // Decided now, so the action carries a flag instead of the command word.
        bool rewarded = what == "rewarded";
        return [on, rewarded] {
            if (rewarded)
                localFacade().setRewardedAvailable(on);
            else
                localFacade().setInterstitialAvailable(on);
            return std::string();
        };
    }
    if (what == "complete") {
        bool completed = a.boolean("completed");
        std::string advertiser = textValue(a, "ADVERTISER");
        return [completed, advertiser] {
            // The facade reports whether a rewarded video was showing; completing one that is not
            // there fails the replay line.
            if (!localFacade().complete(completed, advertiser))
                return std::string("expected a rewarded video on screen, got none");
            return std::string();
        };
    }
    if (what == "close") {
        std::string advertiser = textValue(a, "ADVERTISER");
        return [advertiser] {
            if (!localFacade().closeInterstitial(advertiser))
                return std::string("expected an interstitial on screen, got none");
            return std::string();
        };
    }
    // "consentrecorded" and "debug" both take one boolean and share this tail.
    bool on = a.boolean(what.c_str());
    a.end();
    bool consent = what == "consentrecorded";
    return [on, consent] {
        // False removes the record instead of recording a refusal: afterwards "expect service
        // facade consent" reads "none", not "notgiven". True records consent as given.
        if (consent)
            localFacade().setRecordedConsent(on ? std::optional<bool>(true) : std::nullopt);
        else
            localFacade().setDebug(on);
        return std::string();
    };
}

Action gamesCommand(ReplayArgs& a) {
    std::string what = a.oneOf("service games command", {"signin", "signout"});
    if (what == "signin") {
        bool ok = a.oneOf("result", {"ok", "fail"}) == "ok";
        a.end();
        return [ok] {
            // Sets the outcome of the next sign-in without starting one; the game still has to
            // ask. "signout" below, in contrast, acts as soon as it runs.
            localGames().setNextSignInResult(ok);
            return std::string();
        };
    }
    a.end();
    return [] {
        localGames().signOut();
        return std::string();
    };
}

// Picks the parser by service name. Analytics and push have so few commands that they are handled
// here, with push as the case that remains.
Action serviceCommand(ReplayArgs& a) {
    std::string svc = a.oneOf("service", {"ads", "consent", "facade", "analytics", "push", "games"});
    if (svc == "ads") return adsCommand(a);
    if (svc == "games") return gamesCommand(a);
    if (svc == "consent") return consentCommand(a);
    if (svc == "facade") return facadeCommand(a);
    if (svc == "analytics") {
        // A list of one word still consumes the word and refuses others, which leaves room for
        // more commands.
        a.oneOf("service analytics command", {"dependency"});
        // Both words are short forms that dependencyStatusFromName knows; "unavailable" becomes
        // UnavailableMissing.
        auto s = *dependencyStatusFromName(a.oneOf("dependency", {"available", "unavailable"}));
        a.end();
        return [s] {
            localAnalytics().setDependencyResult(s);
            return std::string();
        };
    }
    std::string what = a.oneOf("service push command", {"token", "message"});
    bool token = what == "token";
    // Only the token is read through secret(); a sender is not confidential, so its parse errors
    // may quote it.
    std::string v = token ? secret("VALUE", [&] { return textValue(a, "VALUE"); }) : textValue(a, "SENDER");
    // Both calls queue the event, so the game's handlers have not run yet when this action
    // returns.
    return [token, v] {
        if (token)
            localPush().deliverToken(v);
        else
            localPush().deliverMessage(v);
        return std::string();
    };
}

// "xN" after the fixed arguments, if any.
std::optional<long> countSuffix(ReplayArgs& a) {
    // "x3" gives 3. "x" is too short, "3x" starts wrongly and "x-1" has a non-digit, so all three
    // are refused. No suffix gives nullopt, which callers treat differently from a count.
    if (a.atEnd()) return std::nullopt;
    std::string w = a.word("xN");
    a.end();
    if (w.size() < 2 || w[0] != 'x' || w.find_first_not_of("0123456789", 1) != std::string::npos)
        throw ReplayLineError("expected xN, found " + w);
    return std::stol(w.substr(1));
}

Action adsExpectation(ReplayArgs& a) {
    std::string what = a.oneOf("expect service ads", {"shown", "loads", "onscreen", "requests"});
    if (what == "requests") {
        bool personalised = a.oneOf("kind", {"personalised", "nonpersonalised"}) == "personalised";
        long n = a.integer("N");
        a.end();
        return [personalised, n] { return compare(n, localAds().requests(personalised)); };
    }
    if (what == "onscreen") {
        std::string f = a.oneOf("FORMAT", {"banner", "interstitial", "appopen", "rewarded", "none"});
        a.end();
        return [f] {
            // The banner strip is read on its own; otherwise the full-screen ad on screen.
            if (f == "banner") return compare(f, localAds().bannerDisplayed() ? "banner" : "no banner");
            return compare(f, localAds().onScreen() ? adFormatName(*localAds().onScreen()) : "none");
        };
    }
    AdFormat f = format(a);
    long n = a.integer("N");
    a.end();
    bool shown = what == "shown";
    return [f, n, shown] { return compare(n, shown ? localAds().shown(f) : localAds().loads(f)); };
}

Action attributionExpectation(ReplayArgs& a) {
    std::string what = a.oneOf("expect service attribution", {"revenue", "norevenue", "pushtoken"});
    if (what == "norevenue") {
        a.end();
        return [] {
            // Any record counts here, whatever its amount, currency or network.
            size_t n = localAttribution().revenue().size();
            return n == 0 ? std::string() : "expected no revenue record, got " + std::to_string(n);
        };
    }
    if (what == "pushtoken") {
        auto v = secret("VALUE", [&] {
            auto v = a.value("VALUE", false);
            // This message does not reach the user, because secret() replaces it with its own.
            if (!v.json.is_null() && !v.json.is_string()) throw ReplayLineError("not a token");
            return v;
        });
        // Null leaves this empty, which means that no token is expected; two empty optionals
        // compare equal below.
        std::optional<std::string> want;
        if (v.json.is_string()) want = v.json.get<std::string>();
        return [want] {
            auto got = localAttribution().pushToken();
            if (got == want) return std::string();
            // Name the token's presence, not its text: it stays out of every log.
            return std::string("expected ") + (want ? "the given push token" : "no push token") + ", got " +
                   (got ? "another push token" : "none");
        };
    }
    double amount = a.number("AMOUNT");
    std::string currency = a.word("CURRENCY");
    std::string network = a.word("NETWORK");
    auto n = countSuffix(a);
    return [amount, currency, network, n] {
        long matches = 0;
        // The amount may differ by 1e-12 because doubles carry rounding: 0.1 + 0.2 still matches
        // 0.3. Currency and network must be identical, and the record's source is not compared.
        for (auto& r : localAttribution().revenue())
            if (std::fabs(r.revenue - amount) <= 1e-12 && r.currency == currency && r.network == network)
                ++matches;
        std::string want = num(amount) + " " + currency + " " + network;
        // With a suffix the number must be exact, without one a single match is enough. Given two
        // matching records, the plain line passes and "x1" fails with "got 2". "x0" states that
        // there is none.
        if (n)
            return matches == *n ? std::string()
                                 : "expected " + std::to_string(*n) + " revenue records " + want + ", got " +
                                       std::to_string(matches);
        return matches > 0 ? std::string() : "expected a revenue record " + want + ", got none";
    };
}

Action gamesExpectation(ReplayArgs& a) {
    std::string what = a.oneOf("expect service games", {"signedin", "score", "achievement", "submissions"});
    if (what == "signedin") {
        bool on = a.boolean("signedin");
        a.end();
        return [on] { return compare(toText(on), toText(localGames().signedIn())); };
    }
    if (what == "submissions") {
        long n = a.integer("N");
        a.end();
        return [n] { return compare(n, localGames().acceptedSubmissions()); };
    }
    if (what == "score") {
        std::string board = a.word("BOARD");
        auto v = a.value("SCORE", false);
        // Null expects that the board has no best score yet. A fractional number is refused rather
        // than rounded.
        if (!v.json.is_null() && !v.json.is_number_integer())
            throw ReplayLineError("expected a whole score or null");
        std::optional<long long> want;
        if (v.json.is_number_integer()) want = v.json.get<long long>();
        return [board, want] {
            auto got = localGames().best(board);
            // Turns both sides into text, so that a missing score reads "none" and compares like a
            // value.
            auto show = [](std::optional<long long> x) {
                return x ? std::to_string(*x) : std::string("none");
            };
            return compare(show(want), show(got));
        };
    }
    std::string id = a.word("ID");
    std::string want = a.word("unlocked|locked|STEPS");
    a.end();
    // Steps stay text and are compared as text, so they are written without leading zeros.
    if (want != "unlocked" && want != "locked" && want.find_first_not_of("0123456789") != std::string::npos)
        throw ReplayLineError("expected unlocked, locked or a number of steps, found " + want);
    return [id, want] {
        auto s = localGames().achievement(id);
        // An unknown achievement fails for each expected state, even "locked".
        if (!s) return "expected an achievement " + id + ", got none";
        // The expected word decides what is read. For an achievement with 3 steps, "3" compares
        // the step count, while "locked" looks at the unlocked state and ignores the steps.
        std::string got = want == "unlocked" || want == "locked" ? (s->unlocked() ? "unlocked" : "locked")
                                                                 : std::to_string(s->steps);
        return compare(want, got);
    };
}

Action serviceExpectation(ReplayArgs& a) {
    std::string svc =
        a.oneOf("expect service", {"ads", "attribution", "consent", "analytics", "facade", "push", "games"});
    if (svc == "ads") return adsExpectation(a);
    if (svc == "games") return gamesExpectation(a);
    if (svc == "attribution") return attributionExpectation(a);
    if (svc == "consent") {
        std::string what = a.oneOf("expect service consent", {"updates", "loads", "shown", "choice"});
        if (what == "choice") {
            std::string want = a.oneOf("choice", {"personalised", "nonpersonalised", "none"});
            a.end();
            return [want] {
                auto c = localConsent().keptChoice();
                return compare(want, !c ? "none" : *c ? "personalised" : "nonpersonalised");
            };
        }
        long n = a.integer("N");
        a.end();
        return [what, n] {
            auto& c = localConsent();
            return compare(n, what == "updates" ? c.updates() : what == "loads" ? c.loads() : c.shown());
        };
    }
    if (svc == "analytics") {
        std::string what = a.oneOf("expect service analytics",
                                   {"collection", "sessiontimeout", "event", "events", "allowed"});
        if (what == "allowed") {
            bool on = a.boolean("allowed");
            a.end();
            return [on] { return compare(toText(on), toText(localAnalytics().playerAllows())); };
        }
        if (what == "events") {
            long n = a.integer("N");
            a.end();
            return [n] { return compare(n, long(localAnalytics().events().size())); };
        }
        if (what == "collection") {
            bool on = a.boolean("collection");
            a.end();
            return [on] { return compare(toText(on), toText(localAnalytics().collectionEnabled())); };
        }
        if (what == "sessiontimeout") {
            double s = a.number("SECONDS");
            a.end();
            return [s] {
                auto got = localAnalytics().sessionTimeout();
                return compare(num(s), got ? num(*got) : std::string("none"));
            };
        }
        std::string name = a.word("NAME");
        auto v = a.value("PARAMS", false, true);
        if (!v.json.is_object()) throw ReplayLineError("expected PARAMS as an object of name to integer");
        for (auto& [k, x] : v.json.items())
            if (!x.is_number_integer()) throw ReplayLineError("expected an integer for parameter " + k);
        Json params = v.json;
        auto count = v.count;
        return [name, params, count] {
            long matches = 0;
            for (auto& e : localAnalytics().events()) {
                if (e.name != name) continue;
                Json got = Json::object();
                for (auto& p : e.params)
                    got[p.name] = p.value;
                if (got == params) ++matches;
            }
            std::string want = "event " + name + " " + params.dump();
            if (count)
                return matches == *count ? std::string()
                                         : "expected " + std::to_string(*count) + " of " + want + ", got " +
                                               std::to_string(matches);
            return matches > 0 ? std::string() : "expected " + want + ", got none";
        };
    }
    if (svc == "facade") {
        std::string what = a.oneOf("expect service facade", {"consent", "inits", "banner"});
        if (what == "consent") {
            std::string want = a.oneOf("consent", {"given", "notgiven", "none"});
            a.end();
            return [want] {
                auto c = localFacade().recordedConsent();
                return compare(want, !c ? "none" : *c ? "given" : "notgiven");
            };
        }
        if (what == "inits") {
            long n = a.integer("N");
            a.end();
            return [n] { return compare(n, localFacade().initializations()); };
        }
        std::string want = a.oneOf("banner", {"shown", "hidden"});
        a.end();
        return [want] { return compare(want, localFacade().bannerShown() ? "shown" : "hidden"); };
    }
    a.oneOf("expect service push", {"initkey"});
    std::string want = textValue(a, "VALUE");
    return [want] {
        auto got = localPush().initKey();
        return compare(replayArg(want), got ? replayArg(*got) : std::string("none"));
    };
}

// Runs during static initialization, before a replay can be parsed, and exists for that side
// effect. Commands and expectations are registered separately, so both can use the word "service".
const bool registered = [] {
    replay::registerCommand("service", serviceCommand);
    replay::registerExpectation("service", serviceExpectation);
    return true;
}();

} // namespace
} // namespace hy
