/*
 * Turns one invocation from the page into a typed C++ call and sees that it gets an answer.
 * dispatch looks the name up in a compile-time table and calls that row's handler, which lists the
 * argument specs and a lambda taking the decoded values. args::extract reads the specs one after
 * another into a tuple, and run_sync or run_async unpacks that tuple into the lambda. run_sync
 * answers before it returns, while run_async moves the responder into the command, which answers
 * by itself. Values reach the lambda by position, so the specs and the lambda's parameters must
 * stay in the same order.
 */
#pragma once
// The command table: 43 names, matched exactly; the arguments of each taken in table order
// (the first missing or ill-typed one ends the call with the invalid-arguments text, before
// the session is looked up or locked); then the registered session; then the command.
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "bitcoin/approval.hpp"
#include "commands/argument_bounds.hpp"
#include "commands/arguments.hpp"
#include "commands/async_commands.hpp"
#include "commands/command_host.hpp"
#include "commands/sync_commands.hpp"
#include "host/invocation.hpp"
#include "signing/bitcoin_withdrawal_intent.hpp"
#include "signing/transaction_intent.hpp"

namespace velmorant::desktop {

// run_sync rejects with this text when the host has no registered session. The asynchronous
// commands don't use it: those that need the session look it up inside their job and answer a
// missing one with their own failure text.
inline std::string state_not_managed(std::string_view command) {
  return "state not managed for field `state` on command `" + std::string(command) +
         "`. You must call `.manage()` before using this command";
}

namespace args {

// One argument of the table: its key, the largest JSON text it may have (bounds.hpp), and how
// its value is read. The bound has no default: every argument states its own.
struct Bounded {
  constexpr Bounded(std::string_view k, std::size_t max) : key(k), max_bytes(max) {}
  // A view, not a copy. The table passes string literals, which live as long as the program; a key
  // built at run time would have to outlive the read.
  std::string_view key;
  // Counted on the raw JSON text, not on the decoded value: "abc" takes 5 bytes with its quotes,
  // and a line break inside a text takes 2, as it is written \n. A bound chosen from the decoded
  // length alone would be too small.
  std::size_t max_bytes;
};
// The inherited constructor is what lets a table row write the key and the bound in one pair of
// braces. The same holds for the specs below.
struct Text : Bounded {
  using Bounded::Bounded;
  Arg<std::string> read(const Arguments& a) const { return a.text(key, max_bytes); }
};
// The value goes into a Secret at once and is owned by the tuple being built. If a later argument
// fails, the unwinding of extract destroys it there, and the command is not run.
struct SecretText : Bounded {
  using Bounded::Bounded;
  Arg<Secret> read(const Arguments& a) const { return a.secret(key, max_bytes); }
};
// Absent and null both count as a successful read that holds an empty optional, so they don't end
// the extraction. The command's lambda must take a std::optional<std::string>.
struct OptionalText : Bounded {
  using Bounded::Bounded;
  Arg<std::optional<std::string>> read(const Arguments& a) const { return a.optional_text(key, max_bytes); }
};
// Only the type's range is settled here; narrower limits belong to the command. For
// set_interface_scale, 112 is read without error and then refused by the command, because it is
// not a multiple of 5.
struct U16 : Bounded {
  using Bounded::Bounded;
  Arg<std::uint16_t> read(const Arguments& a) const { return a.u16(key, max_bytes); }
};
struct Indices : Bounded {
  using Bounded::Bounded;
  Arg<std::vector<std::uint64_t>> read(const Arguments& a) const {
    // The byte bound alone still admits many tiny items: [1,1,1,1] holds 4 items in 9 bytes. The
    // item bound limits the count, and with it the length of the vector, separately.
    return a.unsigned_array(key, max_bytes, bounds::kCheckItems);
  }
};
// Each word ends up in a Secret of its own. This spec shares its item limit with Indices, but the
// two arrays are read independently and their lengths are not compared at this level.
struct Words : Bounded {
  using Bounded::Bounded;
  Arg<std::vector<Secret>> read(const Arguments& a) const { return a.secret_array(key, max_bytes, bounds::kCheckItems); }
};
// The text is turned into an AutoLockPolicy during extraction, so a value outside the accepted
// names is refused as an invalid argument before the session is looked up.
struct Policy : Bounded {
  using Bounded::Bounded;
  Arg<AutoLockPolicy> read(const Arguments& a) const { return a.auto_lock_policy(key, max_bytes); }
};
struct Intent : Bounded {
  using Bounded::Bounded;
  // record checks the length, parses the value into a JSON document and passes it to
  // transaction_intent_from_json. If that reader refuses it, its message becomes the reason in the
  // invalid-arguments text, so a malformed intent never gets as far as the session.
  Arg<TransactionIntent> read(const Arguments& a) const {
    return a.record(key, max_bytes, transaction_intent_from_json);
  }
};
// Takes the same path as Intent but with another reader. Both signing commands call their argument
// "intent", so it is the spec chosen in the table row, not the key, that decides which form is
// accepted.
struct WithdrawalIntent : Bounded {
  using Bounded::Bounded;
  Arg<BitcoinWithdrawalIntent> read(const Arguments& a) const {
    return a.record(key, max_bytes, bitcoin_withdrawal_intent_from_json);
  }
};
struct Envelope : Bounded {
  using Bounded::Bounded;
  // Since the value goes through record, it is held in an ordinary JSON document while being read.
  // This kind of spec is therefore unfit for an argument that carries a secret.
  Arg<bitcoin::ApprovalEnvelope> read(const Arguments& a) const {
    return a.record(key, max_bytes, bitcoin::read_approval_envelope);
  }
};

// Takes the value type from what read returns, without calling it: Text gives std::string, Indices
// gives std::vector<std::uint64_t>. A new spec needs no registration here, just a const read(const
// Arguments&) that returns an Arg.
template <class Spec>
using ValueOf = typename decltype(std::declval<const Spec&>().read(std::declval<const Arguments&>()))::value_type;

// Reads the arguments in order; the first failure ends the reading.
inline std::expected<std::tuple<>, std::string> extract(const Arguments&) { return std::tuple<>(); }

// Peels off one spec per call until none is left and the overload above returns the empty tuple.
// That overload must stay declared before this template: the final call passes only an Arguments,
// which lives in the enclosing namespace, so argument-dependent lookup would not search args for
// it. For Text followed by SecretText the result is a tuple of std::string and Secret.
template <class First, class... Rest>
std::expected<std::tuple<ValueOf<First>, ValueOf<Rest>...>, std::string> extract(const Arguments& a,
                                                                                 const First& first,
                                                                                 const Rest&... rest) {
  // Read in a statement of its own, before the tail. Reading all specs as arguments of one call
  // would leave their order unspecified, and with it which of several bad arguments is reported.
  auto value = first.read(a);
  // Tests whether the read succeeded, not what was read: an OptionalText that is absent holds an
  // empty optional and still passes.
  if (!value) return std::unexpected(std::move(value.error()));
  auto tail = extract(a, rest...);
  if (!tail) return std::unexpected(std::move(tail.error()));
  // The first value goes in front of the tail, which keeps the order of the specs: with three
  // specs the tail has two elements and the result three. Both sides are moved, so value and tail
  // are spent afterwards.
  return std::tuple_cat(std::tuple<ValueOf<First>>(std::move(*value)), std::move(*tail));
}

}  // namespace args

namespace detail {

// A synchronous command: arguments, then the session, then fn(arguments..., session).
template <class Core, class Fn, class... Specs>
void run_sync(const CommandHost<Core>& host, host::Invocation& inv, Fn fn, const Specs&... specs) {
  // The reader keeps a view of the invocation's argument text, so inv.args must stay in place
  // until extraction is done. The extracted values own their data and no longer depend on it.
  Arguments arguments(inv.name, inv.args.view());
  auto values = args::extract(arguments, specs...);
  if (!values) return inv.responder.reject(std::move(values.error()));
  // This shared_ptr keeps the session alive until the command has returned and its answer is sent,
  // even if the host gives up its own reference meanwhile.
  auto state = host.shared_core();
  if (!state) return inv.responder.reject(state_not_managed(inv.name));
  // The command receives the session still unlocked, as a Guarded, and runs on the calling thread,
  // so a slow command holds up the caller of dispatch. Inside the lambda each v is a named
  // variable and therefore an lvalue; without std::move the values would be copied, secrets
  // included. The tuple is spent after this call.
  commands::respond(inv.responder, std::apply([&](auto&&... v) { return fn(std::move(v)..., *state); },
                                              std::move(*values)));
}

// An asynchronous command: arguments, then fn(arguments..., responder).
template <class Core, class Fn, class... Specs>
void run_async(host::Invocation& inv, Fn fn, const Specs&... specs) {
  // No session is looked up on this path. Commands such as the update check can therefore run with
  // none registered, and the others fetch it themselves when their job runs.
  Arguments arguments(inv.name, inv.args.view());
  auto values = args::extract(arguments, specs...);
  if (!values) return inv.responder.reject(std::move(values.error()));
  // From here on the responder belongs to the command, and inv.responder is moved from and must
  // not be used again. On the failure path above it is still in place, which is why the rejection
  // has to come first.
  std::apply([&](auto&&... v) { fn(std::move(v)..., std::move(inv.responder)); }, std::move(*values));
}

}  // namespace detail

// A plain function pointer, so the outer lambdas in the table can't capture; all they need comes
// in through the two parameters. The inner lambdas may capture by reference because they are
// called before the handler returns. The host is passed as a shared_ptr so that an asynchronous
// command can copy it into its job and keep it alive.
template <class Core>
using Handler = void (*)(const std::shared_ptr<const CommandHost<Core>>& host, host::Invocation& inv);

// Both members are plain constants, a view of a literal and a function pointer, which is what
// allows the whole table to be constexpr.
template <class Core>
struct CommandEntry {
  std::string_view name;
  Handler<Core> handler;
};

// The 43 commands, in the order of the table.
template <class Core>
constexpr auto command_table() {
  namespace c = commands;
  using detail::run_async;
  using detail::run_sync;
  using HostPtr = std::shared_ptr<const CommandHost<Core>>;
  using S = ipc::Guarded<Core>;
  using namespace args;
  // The count must change together with the rows. One row too many does not compile, but one too
  // few does: the spare entry is then value-initialised, with an empty name and a null handler,
  // and dispatch would call that handler for an invocation with an empty name.
  return std::array<CommandEntry<Core>, 43>{{
      {"set_interface_scale",
       [](const HostPtr& h, host::Invocation& i) {
         // The window is taken from the invocation, not from the argument object, so the zoom
         // applies to the window recorded there and the page's arguments have no say in it.
         std::string window = i.window;
         // Core has to be spelled out because no parameter of run_async mentions it, whereas
         // run_sync deduces it from the host. For percent 110 the command passes its range and
         // step checks and queues a zoom factor of 1.1.
         run_async<Core>(
             i, [&](std::uint16_t percent, host::Responder r) { c::set_interface_scale(window, percent, *h, std::move(r)); },
             U16{"percent", bounds::kScalar});
       }},
      {"check_trusted_update",
       [](const HostPtr& h, host::Invocation& i) {
         // With no specs, extraction yields the empty tuple and can't fail, so the call goes ahead
         // whatever the page sent as arguments.
         run_async<Core>(i, [&](host::Responder r) { c::check_trusted_update<Core>(h, std::move(r)); });
       }},
      {"install_trusted_update",
       [](const HostPtr& h, host::Invocation& i) {
         run_async<Core>(i, [&](host::Responder r) { c::install_trusted_update<Core>(h, std::move(r)); });
       }},
      {"create_wallet",
       [](const HostPtr& h, host::Invocation& i) {
         // Password and confirmation have the same type. If two specs, or two lambda parameters,
         // of one type changed places, the code would still compile and pass the wrong value, so
         // compare spec order, parameter order and the command's own order whenever a row is
         // edited.
         run_sync(*h, i, [](Secret p, Secret pc, std::string n, S& s) { return c::create_wallet(std::move(p), std::move(pc), std::move(n), s); },
                  SecretText{"password", bounds::kPassword}, SecretText{"passwordConfirmation", bounds::kPassword}, Text{"walletName", bounds::kName});
       }},
      {"cancel_wallet_creation",
       [](const HostPtr& h, host::Invocation& i) {
         run_sync(*h, i, [](std::string id, S& s) { return c::cancel_wallet_creation(std::move(id), s); },
                  Text{"walletId", bounds::kId});
       }},
      {"prepare_wallet_restore",
       [](const HostPtr& h, host::Invocation& i) {
         // The order of the specs also decides the error: with both mnemonic and walletName
         // missing, the page is told about mnemonic only.
         run_sync(*h, i,
                  [](Secret m, Secret pp, Secret p, Secret pc, std::string n, S& s) {
                    return c::prepare_wallet_restore(std::move(m), std::move(pp), std::move(p), std::move(pc),
                                                     std::move(n), s);
                  },
                  SecretText{"mnemonic", bounds::kPhrase}, SecretText{"passphrase", bounds::kPhrase}, SecretText{"password", bounds::kPassword},
                  SecretText{"passwordConfirmation", bounds::kPassword}, Text{"walletName", bounds::kName});
       }},
      {"commit_wallet_restore",
       [](const HostPtr& h, host::Invocation& i) {
         // The keys are part of the page's interface and differ between commands: this one expects
         // payloadBase64 and signatureBase64, while apply_profile_name and
         // apply_signed_auto_lock_policy expect payload and signature.
         run_sync(*h, i,
                  [](std::string a, std::string p, std::string sig, S& s) {
                    return c::commit_wallet_restore(std::move(a), std::move(p), std::move(sig), s);
                  },
                  Text{"attemptId", bounds::kId}, Text{"payloadBase64", bounds::kSigned}, Text{"signatureBase64", bounds::kSigned});
       }},
      {"cancel_wallet_restore",
       [](const HostPtr& h, host::Invocation& i) {
         run_sync(*h, i, [](std::string a, S& s) { return c::cancel_wallet_restore(std::move(a), s); },
                  Text{"attemptId", bounds::kId});
       }},
      {"import_watch_only_wallet",
       [](const HostPtr& h, host::Invocation& i) {
         // Format and network pass through as plain texts bounded in length only; this layer does
         // not check them against a list of known values.
         run_sync(*h, i,
                  [](std::string src, std::string f, std::string net, std::string n, S& s) {
                    return c::import_watch_only_wallet(std::move(src), std::move(f), std::move(net), std::move(n), s);
                  },
                  Text{"source", bounds::kWatchOnlySource}, Text{"sourceFormat", bounds::kName}, Text{"network", bounds::kName}, Text{"walletName", bounds::kName});
       }},
      {"export_portable_backup",
       [](const HostPtr& h, host::Invocation& i) {
         run_sync(*h, i,
                  [](Secret p, Secret pc, Secret vp, S& s) {
                    return c::export_portable_backup(std::move(p), std::move(pc), std::move(vp), s);
                  },
                  SecretText{"backupPassword", bounds::kPassword}, SecretText{"passwordConfirmation", bounds::kPassword}, SecretText{"vaultPassword", bounds::kPassword});
       }},
      {"import_portable_backup",
       [](const HostPtr& h, host::Invocation& i) {
         // The confirmation is the last argument here, after the wallet name, unlike in
         // create_wallet, where it directly follows the password. Three of the five values are
         // Secrets, so a row copied from the other command would compile with the wrong order.
         run_sync(*h, i,
                  [](std::string b, Secret bp, Secret lp, std::string n, Secret pc, S& s) {
                    return c::import_portable_backup(std::move(b), std::move(bp), std::move(lp), std::move(n),
                                                     std::move(pc), s);
                  },
                  Text{"backup", bounds::kBackup}, SecretText{"backupPassword", bounds::kPassword}, SecretText{"localPassword", bounds::kPassword}, Text{"walletName", bounds::kName},
                  SecretText{"passwordConfirmation", bounds::kPassword});
       }},
      {"export_recovery_package",
       [](const HostPtr& h, host::Invocation& i) {
         run_sync(*h, i, [](Secret p, S& s) { return c::export_recovery_package(std::move(p), s); },
                  SecretText{"vaultPassword", bounds::kPassword});
       }},
      {"import_recovery_package",
       [](const HostPtr& h, host::Invocation& i) {
         run_sync(*h, i,
                  [](std::string p, Secret k, Secret lp, std::string n, S& s) {
                    return c::import_recovery_package(std::move(p), std::move(k), std::move(lp), std::move(n), s);
                  },
                  Text{"package", bounds::kBackup}, SecretText{"recoveryKey", bounds::kPassword}, SecretText{"localPassword", bounds::kPassword}, Text{"walletName", bounds::kName});
       }},
      {"profile_display_name",
       [](const HostPtr& h, host::Invocation& i) {
         run_sync(*h, i, [](S& s) { return c::profile_display_name(s); });
       }},
      {"cancel_profile_name",
       [](const HostPtr& h, host::Invocation& i) { run_sync(*h, i, [](S& s) { return c::cancel_profile_name(s); }); }},
      {"prove_profile_name",
       [](const HostPtr& h, host::Invocation& i) {
         // This command needs the session but finds it from the pool. A missing session is
         // therefore answered with PROFILE_AUTHORIZATION_REJECTED and not with the
         // state-not-managed text.
         run_async<Core>(
             i,
             [&](std::string proof, std::string cs, std::string name, std::string salt, Secret password,
                 host::Responder r) {
               c::prove_profile_name<Core>(std::move(proof), std::move(cs), std::move(name), std::move(salt),
                                           std::move(password), h, std::move(r));
             },
             Text{"proof", bounds::kSigned}, Text{"challengeSignature", bounds::kSigned}, Text{"name", bounds::kName}, Text{"salt", bounds::kId}, SecretText{"password", bounds::kPassword});
       }},
      {"apply_profile_name",
       [](const HostPtr& h, host::Invocation& i) {
         run_sync(*h, i,
                  [](std::string n, std::string salt, std::string p, std::string sig, S& s) {
                    return c::apply_profile_name(std::move(n), std::move(salt), std::move(p), std::move(sig), s);
                  },
                  Text{"name", bounds::kName}, Text{"salt", bounds::kId}, Text{"payload", bounds::kSigned}, Text{"signature", bounds::kSigned});
       }},
      {"verify_recovery_words",
       [](const HostPtr& h, host::Invocation& i) {
         // An oversized or ill-formed indices array ends the call before any of the words is
         // decoded.
         run_sync(*h, i,
                  [](std::string id, std::vector<std::uint64_t> idx, std::vector<Secret> words, S& s) {
                    return c::verify_recovery_words(std::move(id), std::move(idx), std::move(words), s);
                  },
                  Text{"walletId", bounds::kId}, Indices{"indices", bounds::kIndices}, Words{"words", bounds::kWords});
       }},
      {"remove_local_wallet",
       [](const HostPtr& h, host::Invocation& i) {
         run_sync(*h, i, [](std::string id, Secret p, S& s) { return c::remove_local_wallet(std::move(id), std::move(p), s); },
                  Text{"walletId", bounds::kId}, SecretText{"password", bounds::kPassword});
       }},
      {"unlock_wallet",
       [](const HostPtr& h, host::Invocation& i) {
         // The wallet id is read first, so a call with a bad id is refused without the password
         // ever being decoded.
         run_sync(*h, i, [](std::string id, Secret p, S& s) { return c::unlock_wallet(std::move(id), std::move(p), s); },
                  Text{"walletId", bounds::kId}, SecretText{"password", bounds::kPassword});
       }},
      {"migrate_bip39_passphrase",
       [](const HostPtr& h, host::Invocation& i) {
         run_sync(*h, i,
                  [](Secret pp, Secret p, S& s) { return c::migrate_bip39_passphrase(std::move(pp), std::move(p), s); },
                  SecretText{"passphrase", bounds::kPhrase}, SecretText{"password", bounds::kPassword});
       }},
      {"lock_wallet",
       [](const HostPtr& h, host::Invocation& i) { run_sync(*h, i, [&](S& s) { return c::lock_wallet(*h, s); }); }},
      {"get_public_wallet_info",
       [](const HostPtr& h, host::Invocation& i) {
         run_sync(*h, i, [](S& s) { return c::get_public_wallet_info(s); });
       }},
      {"get_public_bitcoin_account",
       [](const HostPtr& h, host::Invocation& i) {
         run_sync(*h, i, [](std::string n, S& s) { return c::get_public_bitcoin_account(std::move(n), s); },
                  Text{"network", bounds::kName});
       }},
      {"list_local_wallets",
       [](const HostPtr& h, host::Invocation& i) { run_sync(*h, i, [](S& s) { return c::list_local_wallets(s); }); }},
      {"switch_wallet",
       [](const HostPtr& h, host::Invocation& i) {
         // This command takes the host as well as the session, hence the capture. The reference to
         // h is good because run_sync calls the lambda before it returns.
         run_sync(*h, i, [&](std::string id, S& s) { return c::switch_wallet(std::move(id), *h, s); },
                  Text{"walletId", bounds::kId});
       }},
      {"bind_server_wallet",
       [](const HostPtr& h, host::Invocation& i) {
         run_sync(*h, i,
                  [](std::string l, std::string sv, S& s) { return c::bind_server_wallet(std::move(l), std::move(sv), s); },
                  Text{"localWalletId", bounds::kId}, Text{"serverWalletId", bounds::kId});
       }},
      {"authorize_send",
       [](const HostPtr& h, host::Invocation& i) {
         run_sync(*h, i, [](std::string b, Secret p, S& s) { return c::authorize_send(std::move(b), std::move(p), s); },
                  Text{"binding", bounds::kBinding}, SecretText{"password", bounds::kPassword});
       }},
      {"sign_authorized_transaction",
       [](const HostPtr& h, host::Invocation& i) {
         // The intent is parsed and checked for form before the other three arguments are read.
         // Those three are all strings, so only their order tells binding, capability and
         // authorization apart.
         run_sync(*h, i,
                  [](TransactionIntent in, std::string b, std::string cap, std::string au, S& s) {
                    return c::sign_authorized_transaction(std::move(in), std::move(b), std::move(cap), std::move(au), s);
                  },
                  Intent{"intent", bounds::kIntent}, Text{"binding", bounds::kBinding}, Text{"capability", bounds::kSigned}, Text{"authorization", bounds::kAuthorization});
       }},
      {"sign_authorized_bitcoin_withdrawal",
       [](const HostPtr& h, host::Invocation& i) {
         run_sync(*h, i,
                  [](BitcoinWithdrawalIntent in, std::string b, std::string cap, std::string au, S& s) {
                    return c::sign_authorized_bitcoin_withdrawal(std::move(in), std::move(b), std::move(cap),
                                                                 std::move(au), s);
                  },
                  WithdrawalIntent{"intent", bounds::kIntent}, Text{"binding", bounds::kBinding}, Text{"capability", bounds::kSigned}, Text{"authorization", bounds::kAuthorization});
       }},
      {"sign_authorized_canonical_authorization",
       [](const HostPtr& h, host::Invocation& i) {
         // Unlike the intents, the payload is not parsed here: the command gets the decoded text
         // as one string.
         run_sync(*h, i,
                  [](std::string p, std::string b, std::string cap, std::string au, S& s) {
                    return c::sign_authorized_canonical_authorization(std::move(p), std::move(b), std::move(cap),
                                                                      std::move(au), s);
                  },
                  Text{"canonicalPayload", bounds::kCanonicalPayload}, Text{"binding", bounds::kBinding}, Text{"capability", bounds::kSigned}, Text{"authorization", bounds::kAuthorization});
       }},
      {"sign_authorized_approved_bitcoin",
       [](const HostPtr& h, host::Invocation& i) {
         // The envelope arrives as a parsed record, while the PSBT beside it stays a text that
         // this layer checks for type and length only.
         run_sync(*h, i,
                  [](bitcoin::ApprovalEnvelope e, std::string psbt, std::string b, std::string cap, std::string au,
                     S& s) {
                    return c::sign_authorized_approved_bitcoin(std::move(e), std::move(psbt), std::move(b),
                                                               std::move(cap), std::move(au), s);
                  },
                  Envelope{"envelope", bounds::kEnvelope}, Text{"psbt", bounds::kPsbt}, Text{"binding", bounds::kBinding}, Text{"capability", bounds::kSigned}, Text{"authorization", bounds::kAuthorization});
       }},
      {"prove_auto_lock_never",
       [](const HostPtr& h, host::Invocation& i) {
         // A session that is missing, or a job that can't be started, is answered with "security
         // verification unavailable"; a lock that was already poisoned gives the
         // security-core-unavailable text instead.
         run_async<Core>(
             i,
             [&](std::string proof, Secret password, host::Responder r) {
               c::prove_auto_lock_never<Core>(std::move(proof), std::move(password), h, std::move(r));
             },
             Text{"proof", bounds::kSigned}, SecretText{"password", bounds::kPassword});
       }},
      {"begin_auto_lock_policy_sync",
       [](const HostPtr& h, host::Invocation& i) {
         run_sync(*h, i, [](S& s) { return c::begin_auto_lock_policy_sync(s); });
       }},
      {"apply_signed_auto_lock_policy",
       [](const HostPtr& h, host::Invocation& i) {
         run_sync(*h, i,
                  [](std::string p, std::string sig, S& s) {
                    return c::apply_signed_auto_lock_policy(std::move(p), std::move(sig), s);
                  },
                  Text{"payload", bounds::kSigned}, Text{"signature", bounds::kSigned});
       }},
      {"set_auto_lock_policy",
       [](const HostPtr& h, host::Invocation& i) {
         run_sync(*h, i, [](AutoLockPolicy p, S& s) { return c::set_auto_lock_policy(p, s); }, Policy{"policy", bounds::kScalar});
       }},
      {"activity_heartbeat",
       [](const HostPtr& h, host::Invocation& i) { run_sync(*h, i, [](S& s) { return c::activity_heartbeat(s); }); }},
      {"security_event_lock",
       [](const HostPtr& h, host::Invocation& i) {
         run_sync(*h, i, [&](S& s) { return c::security_event_lock(*h, s); });
       }},
      {"sign_auth_challenge",
       [](const HostPtr& h, host::Invocation& i) {
         run_sync(*h, i, [](std::string ch, S& s) { return c::sign_auth_challenge(std::move(ch), s); },
                  Text{"challenge", bounds::kSigned});
       }},
      {"sign_recovery_device_enrollment",
       [](const HostPtr& h, host::Invocation& i) {
         run_sync(*h, i,
                  [](std::string id, std::string key, std::string nonce, std::string exp, S& s) {
                    return c::sign_recovery_device_enrollment(std::move(id), std::move(key), std::move(nonce),
                                                              std::move(exp), s);
                  },
                  Text{"walletId", bounds::kId}, Text{"devicePublicKey", bounds::kId}, Text{"nonce", bounds::kId}, Text{"expiresAt", bounds::kId});
       }},
      {"security_status",
       [](const HostPtr& h, host::Invocation& i) { run_sync(*h, i, [](S& s) { return c::security_status(s); }); }},
      {"read_contacts_v2",
       [](const HostPtr& h, host::Invocation& i) {
         // Once the arguments are accepted, a missing session, a poisoned lock and a job that
         // can't be started all give the same answer, "unavailable", so the page can't tell them
         // apart.
         run_async<Core>(
             i,
             [&](std::string l, std::string sv, std::string d, host::Responder r) {
               c::read_contacts_v2<Core>(std::move(l), std::move(sv), std::move(d), h, std::move(r));
             },
             Text{"localWalletId", bounds::kId}, Text{"serverWalletId", bounds::kId}, Text{"devicePublicKey", bounds::kId});
       }},
      {"write_contacts_v2",
       [](const HostPtr& h, host::Invocation& i) {
         // When expected is absent or null, the core method still receives the argument, as an
         // empty optional. The contact book is decoded last, after the ids and expected have been
         // accepted, and then moves as a Secret into the job.
         run_async<Core>(
             i,
             [&](std::string l, std::string sv, std::string d, std::optional<std::string> e, Secret contacts,
                 host::Responder r) {
               c::write_contacts_v2<Core>(std::move(l), std::move(sv), std::move(d), std::move(e), std::move(contacts),
                                          h, std::move(r));
             },
             Text{"localWalletId", bounds::kId}, Text{"serverWalletId", bounds::kId}, Text{"devicePublicKey", bounds::kId}, OptionalText{"expected", bounds::kId},
             SecretText{"contacts", bounds::kContacts});
       }},
  }};
}

// Handles one invocation: false, leaving it untouched, for a name not in the table; true
// otherwise (the answer is given now or later through the invocation's responder).
template <class Core>
bool dispatch(const std::shared_ptr<const CommandHost<Core>>& host, host::Invocation& inv) {
  // One table for each Core type, built at compile time, so a call does no set-up work and needs
  // no locking to reach it.
  static constexpr auto table = command_table<Core>();
  for (const auto& entry : table) {
    // Compares the whole name, case included: neither "unlock" nor "Unlock_wallet" reaches
    // unlock_wallet. The names in the table are distinct, so the order of the rows has no effect
    // on which one matches.
    if (entry.name == inv.name) {
      entry.handler(host, inv);
      // True means that the name was known, not that the command succeeded: a call refused for its
      // arguments also ends here. The invocation's responder may have been moved away by now, so
      // the caller must not answer through it.
      return true;
    }
  }
  // The responder has not been used, so the caller can still answer the invocation or offer it to
  // another handler.
  return false;
}

}  // namespace velmorant::desktop
