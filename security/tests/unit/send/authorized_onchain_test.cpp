// Signing an approved on-chain send: the approval must describe the binding, then the gate,
// then the service's approval and the PSBT checks.
#include <functional>

#include "bitcoin/psbt_scenario.hpp"
#include "ipc/approval_binding.hpp"
#include "send_fixture.hpp"

namespace velmorant::testing {
namespace {

using bitcoin::testing::Scenario;
using ipc::SendAuthorizationToken;

// Sends scenarios through sign_authorized_approved_bitcoin and checks the result, the recorded
// last_send_rejection and whether the send capability is still held. A scenario supplies the PSBT
// and the approval; a JSON binding is derived from them, and a capability and a signed token go
// with it into one call. A binding that does not fit the approval is refused before the gate and
// keeps the capability; a failure after the gate leaves it spent. The core is state shared by all
// steps of a test, so a new capability must be issued once a call has used one up.
std::string kind_of(const std::string& binding) {
  const auto v = json::parse(binding);
  // Rows that break or remove "kind" still need a token, so an unreadable kind falls back to
  // "private". The refusal then comes from the core's reading of the binding, not from a failure
  // while the test builds its arguments.
  if (!v || !v->is_object() || !v->contains("kind") || !(*v)["kind"].is_string()) return "private";
  return (*v)["kind"].get<std::string>();
}

// One table line: a single change to a good binding and the reason it must leave behind. In these
// tables 9 goes with a readable binding that does not match the approval, and 8 with a kind that
// is missing or not a string.
struct Row {
  const char* fault;
  // Receives a fresh copy of the base binding, so rows do not build on each other and can be
  // reordered or removed freely.
  std::function<void(json::Value& binding)> change;
  std::uint8_t reason;  // 255: accepted
};

class AuthorizedOnChain : public SendFixture {
 protected:
  // The scenario must name the server wallet bound on the core. With another wallet id the
  // approval would be refused after the gate, as FailuresAfterTheGateUseTheCapabilityUp shows.
  static Scenario noncustodial_scenario() {
    Scenario s = bitcoin::testing::standard_scenario(2);
    s.wallet_id = std::string(kSendServerWalletId);
    return s;
  }

  // One coin of 100000 funding a reserve output R with change, at miner fee 500.
  static Scenario route_scenario(std::uint64_t reserve = 60000) {
    Scenario s;
    s.wallet_id = std::string(kSendServerWalletId);
    s.inputs.push_back(s.own_input("m/84'/1'/0'/0/0", 100000, 0x21, 0));
    s.fee = 500;
    s.outputs.push_back(s.payee(reserve, 0x43, "reserve_funding"));
    // Change takes what is left so that the PSBT balances: with the default reserve, 100000 -
    // 60000 - 500 = 39500. A reserve above 99500 would make this unsigned subtraction wrap.
    s.outputs.push_back(s.change("m/84'/1'/0'/1/0", 100000 - reserve - s.fee));
    s.fingerprint = s.own("m").fingerprint;
    return s;
  }

  // Copies or derives each member from the approval instead of writing constants, so the binding
  // follows the scenario passed in. Tests that alter the scenario first, such as the one without
  // change, therefore get a matching binding.
  json::Value noncustodial_binding(const Scenario& s) const {
    const json::Value a = s.approval();
    json::Value b = json::Value::object();
    b["kind"] = "noncustodial";
    b["walletId"] = a["walletId"];
    b["approvalId"] = a["approvalId"];
    b["psbtSha256"] = a["psbtSha256"];
    std::uint64_t inputs = 0;
    for (const auto& in : s.inputs) inputs += in.amount;
    // Relies on the scenario listing the recipient as its first output; the amount and address of
    // the binding are taken from there.
    const json::Value& recipient = a["outputs"][0];
    b["recipient"] = recipient["address"];
    b["amountSats"] = recipient["amountSats"];
    // The approval carries change as null when there is none, so it must be tested before its
    // amount is read.
    const std::uint64_t change = a["change"].is_null() ? 0 : a["change"]["amountSats"].get<std::uint64_t>();
    // The debit is what leaves the wallet: all inputs less the change that returns. For a balanced
    // PSBT this equals recipient amount, service fee and miner fee together.
    b["totalDebitSats"] = inputs - change;
    // Stays 0 when no output has the service_fee role, so the binding then states a fee of zero
    // instead of leaving the member out.
    std::uint64_t service_fee = 0;
    for (const auto& o : a["outputs"])
      if (o["role"] == "service_fee") service_fee = o["amountSats"].get<std::uint64_t>();
    b["serviceFeeSats"] = service_fee;
    b["networkFeeSats"] = a["minerFeeSats"];
    b["policyVersion"] = a["policyVersion"];
    b["maximum"] = a["maximum"];
    b["outputs"] = a["outputs"];
    b["change"] = a["change"];
    // Expiry is in whole seconds while now_ms counts milliseconds; 900 gives the binding fifteen
    // minutes.
    b["expiresAt"] = static_cast<std::uint64_t>(now_ms() / 1000 + 900);
    return b;
  }

  // MAINNET_TO_PRIVATE, whole amount to the private balance: A + S = R.
  json::Value route_binding(const Scenario& s) const {
    json::Value b = json::Value::object();
    b["kind"] = "balance_route";
    b["walletId"] = s.wallet_id;
    b["network"] = s.network_name;
    b["routeDirection"] = "MAINNET_TO_PRIVATE";
    // The figures must fit route_scenario's default reserve: 59000 + 1000 = 60000 is the reserve
    // output, and 60000 + 600 = 60600 is the total debit. The network fee of 600 lies between the
    // miner fee of 500 and the maximum of 800.
    b["amountSats"] = 59000;
    // Given as text while the other amounts are numbers; the accepted rows built on this binding
    // show that both forms are read.
    b["serviceFeeSats"] = "1000";
    b["networkFeeSats"] = 600;
    b["maxFeeSats"] = 800;
    b["totalDebitSats"] = 60600;
    b["policyVersion"] = 1;
    b["expiresAt"] = static_cast<std::uint64_t>(now_ms() / 1000 + 900);
    return b;
  }

  // Signs with send_key, the key the core of this fixture expects. Tests of a wrong key call
  // sign_approval themselves.
  bitcoin::ApprovalEnvelope envelope_for(const json::Value& payload) const {
    return bitcoin::testing::sign_approval(payload, send_key);
  }

  // Signs with a fresh capability and a token of the binding's own kind.
  Result<std::string> send(const Scenario& s, const json::Value& binding) {
    return send(s, envelope_for(s.approval()), text(binding));
  }
  Result<std::string> send(const Scenario& s, const bitcoin::ApprovalEnvelope& envelope, const std::string& binding) {
    // Issues the capability for exactly the binding text being sent. Issuing it here means each
    // call through this overload starts with an unused one.
    return send(s, envelope, binding, authorize(binding));
  }
  // Signs with the given capability and a token of the binding's own kind.
  Result<std::string> send(const Scenario& s, const bitcoin::ApprovalEnvelope& envelope, const std::string& binding,
                           const std::string& capability) {
    // The token is made for the binding as passed, even an altered one, so a refusal is not caused
    // by a token that belongs to another text.
    return core->sign_authorized_approved_bitcoin(envelope, s.psbt_base64(), binding, capability,
                                                  signed_token_for(binding, kind_of(binding)));
  }

  // Sends the scenario's approval with each row's change made to the base binding. Each
  // refused row fails before the gate, so one held capability serves them all; each accepted
  // row gets a capability of its own.
  void expect_rows(const Scenario& s, const json::Value& base, const std::vector<Row>& rows) {
    // Rows change only the binding, so one signed approval serves the whole table.
    const auto envelope = envelope_for(s.approval());
    std::string held = authorize(json::write(base));
    for (const Row& row : rows) {
      SCOPED_TRACE(row.fault);
      json::Value b = base;
      row.change(b);
      const std::string binding = json::write(b);
      // 42 is a marker that no row expects. It proves that the call wrote a reason itself and that
      // a value from the previous row was not read again.
      core->last_send_rejection = 42;
      if (row.reason == 255) {
        const auto r = send(s, envelope, binding, authorize(binding));
        EXPECT_TRUE(r) << (r ? "" : r.error().message());
        EXPECT_EQ(core->last_send_rejection, 255);
        // The accepted send used up its capability, and the next refused row asserts that one is
        // held, so a new one must be issued before going on.
        held = authorize(json::write(base));
        continue;
      }
      const auto r = send(s, envelope, binding, held);
      // Has to be an ASSERT: the lines below read r.error(), which needs a failed result.
      ASSERT_FALSE(r);
      EXPECT_EQ(core->last_send_rejection, row.reason);
      // The two reasons also differ in the error: a mismatch is reported as an invalid PSBT with
      // this fixed message, an unreadable binding as an invalid signing request.
      if (row.reason == 9) {
        EXPECT_EQ(r.error().message(),
                  "invalid bitcoin PSBT: approved transaction does not match the authorized send binding");
      } else {
        EXPECT_EQ(r.error(), SecurityError::invalid_signing_request());
      }
      // Refused before the gate: the capability stays for a corrected retry.
      EXPECT_TRUE(core->has_send_capability());
    }
  }
};

TEST_F(AuthorizedOnChain, ANoncustodialSendIsSignedAndTheCapabilityUsed) {
  const Scenario s = noncustodial_scenario();
  const auto signed_psbt = send(s, noncustodial_binding(s));
  ASSERT_TRUE(signed_psbt) << outcome(signed_psbt);
  // Signing adds data to the PSBT, so getting the same text back would mean that nothing was
  // signed.
  EXPECT_NE(*signed_psbt, s.psbt_base64());
  EXPECT_EQ(core->last_send_rejection, 255);
  EXPECT_FALSE(core->has_send_capability());
}

// Starts from a binding known to fit and changes one thing per row, so a refusal can be traced to
// that member. The final row checks the opposite: differences of form alone are accepted.
TEST_F(AuthorizedOnChain, NoncustodialBindingMustDescribeTheApproval) {
  const Scenario s = noncustodial_scenario();
  const json::Value base = noncustodial_binding(s);
  const auto upper = [](std::string v) {
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char can hold.
    for (char& c : v) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return v;
  };
  const std::vector<Row> rows = {
      {"other wallet", [](auto& b) { b["walletId"] = "0f3c1a2b-4d5e-4f60-8a9b-0c1d2e3f4a5c"; }, 9},
      {"wallet missing", [](auto& b) { b.erase("walletId"); }, 9},
      {"other approval", [](auto& b) { b["approvalId"] = "approval-2"; }, 9},
      {"other PSBT hash", [](auto& b) { b["psbtSha256"] = std::string(64, '0'); }, 9},
      {"PSBT hash one digit short",
       [](auto& b) { b["psbtSha256"] = b["psbtSha256"].template get<std::string>().substr(1); }, 9},
      {"other recipient", [](auto& b) { b["recipient"] = b["outputs"][1]["address"]; }, 9},
      {"amount one more", [](auto& b) { b["amountSats"] = b["amountSats"].template get<std::uint64_t>() + 1; }, 9},
      {"amount with a point",
       [](auto& b) { b["amountSats"] = std::to_string(b["amountSats"].template get<std::uint64_t>()) + ".0"; }, 9},
      {"amount negative text",
       [](auto& b) { b["amountSats"] = "-" + std::to_string(b["amountSats"].template get<std::uint64_t>()); }, 9},
      {"amount as a float", [](auto& b) { b["amountSats"] = b["amountSats"].template get<double>(); }, 9},
      {"total debit other", [](auto& b) { b["totalDebitSats"] = 1; }, 9},
      {"service fee other", [](auto& b) { b["serviceFeeSats"] = 999; }, 9},
      {"network fee other", [](auto& b) { b["networkFeeSats"] = 1; }, 9},
      {"policy version other", [](auto& b) { b["policyVersion"] = 2; }, 9},
      {"maximum other", [](auto& b) { b["maximum"] = 1; }, 9},
      {"maximum missing", [](auto& b) { b.erase("maximum"); }, 9},
      {"outputs in another order",
       [](auto& b) {
         // Works from a copy, since the outputs are overwritten while their old elements are being
         // read. Both outputs are still present and correct; only their order differs from the
         // approval.
         json::Value o = b["outputs"];
         b["outputs"] = json::Value::array({o[1], o[0]});
       },
       9},
      {"output amount as text",
       [](auto& b) { b["outputs"][0]["amountSats"] = std::to_string(b["outputs"][0]["amountSats"].template get<std::uint64_t>()); },
       9},
      {"output amount as float",
       [](auto& b) { b["outputs"][0]["amountSats"] = b["outputs"][0]["amountSats"].template get<double>(); }, 9},
      {"output with an extra member", [](auto& b) { b["outputs"][0]["note"] = "x"; }, 9},
      {"output missing", [](auto& b) { b["outputs"].erase(1); }, 9},
      {"change omitted", [](auto& b) { b.erase("change"); }, 9},
      {"change null though there is change", [](auto& b) { b["change"] = nullptr; }, 9},
      {"change path other", [](auto& b) { b["change"]["path"] = "m/84'/1'/0'/1/1"; }, 9},
      {"kind of another send", [](auto& b) { b["kind"] = "private"; }, 9},
      {"kind missing", [](auto& b) { b.erase("kind"); }, 8},
      {"kind not a string", [](auto& b) { b["kind"] = 1; }, 8},
      // Equal descriptions in another form pass (the last one uses the capability).
      {"psbt hash in upper case, members reordered, amount with plus",
       [&](auto& b) {
         b["psbtSha256"] = upper(b["psbtSha256"].template get<std::string>());
         // Rebuilds the output with just its three members, assigned in another order. A further
         // member would fail, as the "extra member" row shows.
         json::Value first = json::Value::object();
         const json::Value o = b["outputs"][0];
         first["amountSats"] = o["amountSats"];
         first["address"] = o["address"];
         first["role"] = o["role"];
         b["outputs"][0] = first;
         // A leading plus is read as the same amount here. The private transfer binding is
         // stricter and refuses "+150000".
         b["amountSats"] = "+" + std::to_string(o["amountSats"].template get<std::uint64_t>());
       },
       255},
  };
  expect_rows(s, base, rows);
}

// The token and capability are good in all cases, and the altered approvals are correctly signed,
// so only the malformed content can cause the refusal. Reason 8 separates these from readable
// bindings that do not match, which give 9.
TEST_F(AuthorizedOnChain, MalformedInputsAreApprovalMismatchesAndKeepTheCapability) {
  const Scenario s = noncustodial_scenario();
  const std::string binding = text(noncustodial_binding(s));
  const std::string capability = authorize(binding);
  const std::string token = signed_token_for(binding, "noncustodial");
  json::Value overdrawn = s.approval();
  // Change is subtracted from the input total to get the debit. A change larger than that total
  // has no valid unsigned result and must be refused, not wrapped.
  overdrawn["change"]["amountSats"] = 1000000;
  json::Value overflowing = s.approval();
  // This is the largest 64-bit unsigned value, so adding any other input with a nonzero amount
  // goes past the range of the sum.
  overflowing["inputs"][0]["amountSats"] = 18446744073709551615ULL;
  json::Value no_recipient = s.approval();
  // The amount and address stay as they were; only the role changes. The recipient must thus be
  // found by role and not by position.
  no_recipient["outputs"][0]["role"] = "reserve_funding";
  struct Case {
    const char* fault;
    bitcoin::ApprovalEnvelope envelope;
    std::string binding;
  };
  const Case cases[] = {
      {"binding not JSON", envelope_for(s.approval()), binding + "]"},
      {"payload not base64", {"not base64!", envelope_for(s.approval()).signature_base64}, binding},
      {"payload not an approval", bitcoin::testing::sign_approval(json::Value::array({1}), send_key), binding},
      {"change above the input total", envelope_for(overdrawn), binding},
      {"input total overflowing", envelope_for(overflowing), binding},
      {"no recipient output", envelope_for(no_recipient), binding},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    core->last_send_rejection = 42;
    const auto r = core->sign_authorized_approved_bitcoin(c.envelope, s.psbt_base64(), c.binding, capability, token);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), SecurityError::invalid_signing_request());
    EXPECT_EQ(core->last_send_rejection, 8);
    EXPECT_TRUE(core->has_send_capability());
  }
}

TEST_F(AuthorizedOnChain, WithoutChangeTheBindingCarriesChangeNull) {
  Scenario s = noncustodial_scenario();
  s.outputs.pop_back();   // no change: the rest goes to the fee
  // The fee is chosen so that both remaining outputs and the fee add up to 200001. It must be set
  // before the binding is built, because the network fee and the debit are read from the scenario.
  s.fee = 200000 + 1 - s.outputs[0].amount - s.outputs[1].amount;
  json::Value b = noncustodial_binding(s);
  ASSERT_TRUE(b["change"].is_null());
  // A missing change member and a null one are different statements: only the explicit null
  // describes an approval without change.
  json::Value omitted = b;
  omitted.erase("change");
  const std::string capability = authorize(text(b));
  const auto refused = core->sign_authorized_approved_bitcoin(envelope_for(s.approval()), s.psbt_base64(),
                                                              text(omitted), capability,
                                                              signed_token_for(text(omitted), "noncustodial"));
  ASSERT_FALSE(refused);
  EXPECT_EQ(core->last_send_rejection, 9);
  // Uses the capability that the refused call left behind, which shows that a corrected binding
  // can be sent without authorizing again.
  const auto r = core->sign_authorized_approved_bitcoin(envelope_for(s.approval()), s.psbt_base64(), text(b),
                                                        capability, signed_token_for(text(b), "noncustodial"));
  EXPECT_TRUE(r) << outcome(r);
}

// Covers three shapes of route against the same approval: everything from the mainnet side, a
// split of the funding, and a mixed payment. Refused rows mostly adjust the dependent totals as
// well, so that just the named rule is broken.
TEST_F(AuthorizedOnChain, BalanceRouteShapes) {
  const Scenario s = route_scenario();
  const json::Value base = route_binding(s);
  const auto split = [](json::Value& b) {  // part of the amount comes from the private balance
    // The parts must cover amount and service fee: 11000 + 60000 = 71000 = 70000 + 1000. The
    // mainnet part equals the reserve output, and the funding fee of 600 brings the debit to
    // 71600.
    b["amountSats"] = 70000;
    b["serviceFeeSats"] = 1000;
    b["privateContributionSats"] = 11000;
    b["mainnetContributionSats"] = 60000;
    b["fundingFeeMaxSats"] = 600;
    b["withdrawalMinerFeeSats"] = 0;
    b["totalDebitSats"] = 71600;
  };
  const auto mixed = [](json::Value& b) {
    b["routeDirection"] = "MIXED_TO_MAINNET";
    // Here the withdrawal fee is part of what the two sides fund: 70000 + 1000 + 300 = 71300 =
    // 11300 + 60000. Adding the funding fee maximum of 700 gives the debit of 72000.
    b["amountSats"] = 70000;
    b["serviceFeeSats"] = 1000;
    b["networkFeeSats"] = 300;
    b["maxFeeSats"] = 300;
    b["withdrawalMinerFeeSats"] = 300;
    b["privateContributionSats"] = 11300;
    b["mainnetContributionSats"] = 60000;
    b["fundingFeeMaxSats"] = 700;
    b["totalDebitSats"] = 72000;
  };
  const std::vector<Row> rows = {
      {"route to private from the private side", [](auto& b) { b["routeDirection"] = "PRIVATE_TO_MAINNET"; }, 9},
      {"no route", [](auto& b) { b.erase("routeDirection"); }, 9},
      {"other wallet", [](auto& b) { b["walletId"] = "0f3c1a2b-4d5e-4f60-8a9b-0c1d2e3f4a5c"; }, 9},
      {"other network", [](auto& b) { b["network"] = "regtest"; }, 9},
      {"policy version missing", [](auto& b) { b.erase("policyVersion"); }, 9},
      {"amount missing", [](auto& b) { b.erase("amountSats"); }, 9},
      {"amount and fee overflowing",
       [](auto& b) {
         // With a fee of 1 this sum would wrap to 0 in 64 bits, so the addition has to be checked
         // before it is compared with the reserve.
         b["amountSats"] = 18446744073709551615ULL;
         b["serviceFeeSats"] = 1;
       },
       9},
      {"reserve not the whole amount", [](auto& b) { b["amountSats"] = 59001; b["totalDebitSats"] = 60601; }, 9},
      {"network fee below the miner fee", [](auto& b) { b["networkFeeSats"] = 499; b["totalDebitSats"] = 60499; }, 9},
      {"network fee above its maximum", [](auto& b) { b["maxFeeSats"] = 599; }, 9},
      {"total other", [](auto& b) { b["totalDebitSats"] = 60601; }, 9},
      {"private part unreadable", [](auto& b) { b["privateContributionSats"] = "eleven"; }, 9},
      {"private part null", [](auto& b) { b["privateContributionSats"] = nullptr; }, 9},
      {"zero parts", [](auto& b) { b["privateContributionSats"] = 0; b["mainnetContributionSats"] = "0"; }, 255},
      {"split with a withdrawal fee", [&](auto& b) { split(b); b["withdrawalMinerFeeSats"] = 1; }, 9},
      {"split with another funding fee", [&](auto& b) { split(b); b["fundingFeeMaxSats"] = 601; }, 9},
      {"split parts not adding up", [&](auto& b) { split(b); b["privateContributionSats"] = 11001; }, 9},
      {"split without the mainnet part", [&](auto& b) { split(b); b.erase("mainnetContributionSats"); }, 9},
      {"split", [&](auto& b) { split(b); }, 255},
      {"mixed with unequal fees", [&](auto& b) { mixed(b); b["maxFeeSats"] = 301; }, 9},
      {"mixed with a funding fee below the miner fee",
       [&](auto& b) {
         mixed(b);
         // One below the miner fee of 500. The total is lowered to 71300 + 499 = 71799 so that the
         // sum rule still holds and the fee rule alone refuses the row.
         b["fundingFeeMaxSats"] = 499;
         b["totalDebitSats"] = 71799;
       },
       9},
      {"mixed with another total", [&](auto& b) { mixed(b); b["totalDebitSats"] = 72001; }, 9},
      {"mixed without a private part", [&](auto& b) { mixed(b); b["privateContributionSats"] = 0; }, 9},
      {"mixed", [&](auto& b) { mixed(b); }, 255},
  };
  expect_rows(s, base, rows);
}

// Here the binding is good and the approval has the wrong shape for a route: an added service-fee
// output, or a nonzero maximum.
TEST_F(AuthorizedOnChain, BalanceRouteApprovalShape) {
  // A capability for an unrelated text is enough, because both calls are refused before the gate
  // would compare it with the binding.
  const std::string capability = authorize("{}");
  // A second, service-fee output; a "maximum" other than 0.
  Scenario with_fee = route_scenario();
  with_fee.outputs.insert(with_fee.outputs.begin() + 1, with_fee.payee(1000, 0x42, "service_fee"));
  // The new output is paid for from the change, which goes from 39500 to 38500, so the PSBT still
  // balances. After the insertion at index 1 the change is still the last output.
  with_fee.outputs.back().amount -= 1000;
  Scenario with_maximum = route_scenario();
  with_maximum.maximum = 60000;
  for (const Scenario* s : {&with_fee, &with_maximum}) {
    const std::string binding = text(route_binding(*s));
    core->last_send_rejection = 42;
    const auto r = core->sign_authorized_approved_bitcoin(envelope_for(s->approval()), s->psbt_base64(), binding,
                                                          capability, signed_token_for(binding, "balance_route"));
    ASSERT_FALSE(r);
    EXPECT_EQ(core->last_send_rejection, 9);
    EXPECT_TRUE(core->has_send_capability());
  }
}

// In each step the binding fits the approval, so the call gets past the gate and fails later. Each
// attempt therefore needs its own capability.
TEST_F(AuthorizedOnChain, FailuresAfterTheGateUseTheCapabilityUp) {
  const Scenario s = noncustodial_scenario();
  const json::Value base = noncustodial_binding(s);
  const std::string binding = text(base);

  // The approval is verified with the same built-in key as the token: another key fails.
  const auto other_key = send(s, bitcoin::testing::sign_approval(s.approval(), restore_key), binding);
  ASSERT_FALSE(other_key);
  EXPECT_TRUE(other_key.error().is(SecurityError::Kind::InvalidPsbt));
  EXPECT_EQ(core->last_send_rejection, 9);
  EXPECT_FALSE(core->has_send_capability());

  // An approval for another service wallet, bound as such, still names the wrong wallet.
  json::Value other_wallet = s.approval();
  other_wallet["walletId"] = "0f3c1a2b-4d5e-4f60-8a9b-0c1d2e3f4a5c";
  // Approval and binding are changed together. If only one were changed, the mismatch would be
  // found before the gate and the capability would be kept.
  json::Value other_binding = base;
  other_binding["walletId"] = other_wallet["walletId"];
  const auto wrong_wallet = send(s, envelope_for(other_wallet), text(other_binding));
  ASSERT_FALSE(wrong_wallet);
  EXPECT_EQ(core->last_send_rejection, 9);
  EXPECT_FALSE(core->has_send_capability());

  // A PSBT other than the approved one.
  Scenario changed = s;
  // Moves one satoshi from change to fee, so the altered PSBT still balances and differs from the
  // approved one in nothing but this split.
  changed.fee += 1;
  changed.outputs.back().amount -= 1;
  const std::string capability = authorize(binding);
  const auto other_psbt = core->sign_authorized_approved_bitcoin(envelope_for(s.approval()), changed.psbt_base64(),
                                                                 binding, capability,
                                                                 signed_token_for(binding, "noncustodial"));
  ASSERT_FALSE(other_psbt);
  EXPECT_EQ(core->last_send_rejection, 9);
  EXPECT_FALSE(core->has_send_capability());

  // A replay of a signed send.
  const std::string token = signed_token_for(binding, "noncustodial");
  const std::string once = authorize(binding);
  // The first call must succeed for the next one to be a replay; it presents the same capability
  // and token again and gets reason 7.
  ASSERT_TRUE(core->sign_authorized_approved_bitcoin(envelope_for(s.approval()), s.psbt_base64(), binding, once, token));
  EXPECT_FALSE(core->sign_authorized_approved_bitcoin(envelope_for(s.approval()), s.psbt_base64(), binding, once, token));
  EXPECT_EQ(core->last_send_rejection, 7);
}

TEST_F(AuthorizedOnChain, GateReasonsAndTheSession) {
  const Scenario s = noncustodial_scenario();
  const std::string binding = text(noncustodial_binding(s));
  const auto envelope = envelope_for(s.approval());

  // A token for another kind: the gate's reason, capability kept.
  const std::string capability = authorize(binding);
  EXPECT_FALSE(core->sign_authorized_approved_bitcoin(envelope, s.psbt_base64(), binding, capability,
                                                      signed_token_for(binding, "balance_route")));
  EXPECT_EQ(core->last_send_rejection, 5);
  EXPECT_TRUE(core->has_send_capability());

  // Locked while the token was fetched.
  const std::string token = signed_token_for(binding, "noncustodial");
  // The capability was still held before this. After the lock the call reports wallet_locked
  // instead of a gate error, and no capability is left for the next session.
  core->lock_wallet();
  const auto locked = core->sign_authorized_approved_bitcoin(envelope, s.psbt_base64(), binding, capability, token);
  ASSERT_FALSE(locked);
  EXPECT_EQ(locked.error(), SecurityError::wallet_locked());
  EXPECT_EQ(core->last_send_rejection, 11);
  EXPECT_FALSE(core->has_send_capability());

  // No server wallet bound: the gate passes with an empty walletId, the send is refused after it.
  ASSERT_TRUE(core->switch_wallet(wallet_id));
  ASSERT_TRUE(core->unlock_wallet(wallet_id, Secret::copy_of(kPassword)));
  SendAuthorizationToken unbound = token_for(binding, "noncustodial");
  // Set before signed_token runs, so that the signature is made over the token's final contents.
  unbound.wallet_id = "";
  const auto r = core->sign_authorized_approved_bitcoin(envelope, s.psbt_base64(), binding, authorize(binding),
                                                        signed_token(unbound));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), SecurityError::invalid_signing_request());
  EXPECT_EQ(core->last_send_rejection, 8);
  EXPECT_FALSE(core->has_send_capability());
}

// One build setting holds the service's send key: the token and the approval are both
// verified with it, whatever it is.
TEST_F(AuthorizedOnChain, TokenAndApprovalFollowOneKeySetting) {
  // The first two settings both get restore_key, so a token or approval signed with send_key is no
  // longer accepted by this core.
  ServiceKeys keys{public_hex(restore_key), public_hex(restore_key), public_hex(profile_key)};
  // A new core starts without a session. Unlocking and binding have to be repeated, in that order,
  // before it can sign.
  core = std::make_unique<ipc::CoreState>(store(), std::move(keys), environment());
  ASSERT_TRUE(core->unlock_wallet(wallet_id, Secret::copy_of(kPassword)));
  ASSERT_TRUE(core->bind_server_wallet(wallet_id, std::string(kSendServerWalletId)));
  const Scenario s = noncustodial_scenario();
  const std::string binding = text(noncustodial_binding(s));
  SendAuthorizationToken t = token_for(binding, "noncustodial");
  // The token is signed by hand with restore_key and then encoded, in place of the
  // signed_token_for helper used elsewhere.
  sign(t, restore_key);
  const std::string token = encode(token_json(t));

  // envelope_for still signs with send_key, so the token passes the gate and the approval fails
  // after it. That spends the capability, and the second call authorizes again while reusing the
  // token.
  const auto old_key = core->sign_authorized_approved_bitcoin(envelope_for(s.approval()), s.psbt_base64(), binding,
                                                              authorize(binding), token);
  ASSERT_FALSE(old_key);
  EXPECT_EQ(core->last_send_rejection, 9);
  const auto r = core->sign_authorized_approved_bitcoin(bitcoin::testing::sign_approval(s.approval(), restore_key),
                                                        s.psbt_base64(), binding, authorize(binding), token);
  EXPECT_TRUE(r) << outcome(r);
  EXPECT_EQ(core->last_send_rejection, 255);
}

// Unlocking and binding work for such a wallet; only signing is refused. The refusal comes after
// the gate, so the capability is lost and a new one is needed after migration.
TEST_F(AuthorizedOnChain, ALegacyWalletMustMigrateBeforeItSigns) {
  const std::string id = store_legacy_wallet();
  ASSERT_TRUE(core->unlock_wallet(id, Secret::copy_of(kPassword)));
  ASSERT_TRUE(core->bind_server_wallet(id, std::string(kSendServerWalletId)));
  const Scenario s = noncustodial_scenario();
  const auto r = send(s, noncustodial_binding(s));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), SecurityError::legacy_passphrase_migration_required());
  EXPECT_EQ(core->last_send_rejection, 10);
  EXPECT_FALSE(core->has_send_capability());
}

TEST_F(AuthorizedOnChain, TheStartOfASendClearsTheLastReason) {
  const Scenario s = noncustodial_scenario();
  // Plants an old reason to show that a successful send does not leave it standing.
  core->last_send_rejection = 3;
  ASSERT_TRUE(send(s, noncustodial_binding(s)));
  EXPECT_EQ(core->last_send_rejection, 255);
}

}  // namespace
}  // namespace velmorant::testing
