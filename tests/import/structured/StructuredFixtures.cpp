/*
 * Holds sample export documents as JSON text: 1PUX data and attributes, Dashlane and Password
 * Boss. Some fill many members, while others concentrate on empty, missing or oddly written ones.
 * Array order matters to anything that addresses a member by index, such as
 * accounts/0/vaults/0/items/0, so add new elements at the end. Notes cannot go inside the raw
 * strings, because they would become part of the JSON.
 */
#include "StructuredFixtures.h"

// One login item whose section has seven fields, each with a different kind of value: the single
// key inside "value" names the kind. The email, address, ssoLogin and sshKey kinds hold nested
// objects, the others a plain string or number. The private key appears twice with different text,
// PRIV-A and PRIV-B, so a result shows which one was read. The second login field has a null name
// and no designation, unlike the first.
const QByteArray onePuxFieldsDocument = R"({"accounts": [{"attrs": {}, "vaults": [{"attrs": {}, "items": [
  {"uuid": "I1", "createdAt": 1, "updatedAt": 2, "state": "active", "categoryUuid": "001",
   "overview": {"subtitle": "", "title": "Mail"},
   "details": {
    "loginFields": [{"value": "ada", "name": "username", "fieldType": "T", "designation": "username"},
                    {"value": "pw-one", "name": null, "fieldType": "P"}],
    "passwordHistory": [{"value": "pw-zero", "time": 1600000000}],
    "sections": [{"title": "Extra", "fields": [
      {"title": "PIN", "id": "pin", "value": {"concealed": "1234"}, "indexAtSource": 3, "guarded": true,
       "multiline": false, "dontGenerate": true, "inputTraits": {"keyboard": "numberPad", "correction": "no"}},
      {"title": "Sign in with", "id": "sso", "value": {"ssoLogin": {"provider": "Example ID", "item": {"uuid": "X1"}}},
       "guarded": false, "multiline": false, "dontGenerate": false},
      {"title": "E-mail", "id": "mail", "value": {"email": {"email_address": "ada@example.org"}},
       "guarded": false, "multiline": false, "dontGenerate": false},
      {"title": "Home", "id": "home", "value": {"address": {"street": "1 Main St", "city": "Springfield",
       "state": "IL", "zip": "62701", "country": "us"}}, "guarded": false, "multiline": true, "dontGenerate": false},
      {"title": "Key", "id": "key", "value": {"sshKey": {"privateKey": "PRIV-A", "metadata": {"privateKey": "PRIV-B",
       "publicKey": "ssh-ed25519 AAAA", "fingerprint": "SHA256:xyz", "keyType": "ed25519"}}},
       "guarded": true, "multiline": false, "dontGenerate": false},
      {"title": "Issued", "id": "issued", "value": {"date": 1577836800}, "guarded": false, "multiline": false,
       "dontGenerate": false},
      {"title": "Expires", "id": "expires", "value": {"monthYear": 202812}, "guarded": false, "multiline": false,
       "dontGenerate": false}]}]}}]}]}]})";

// Here the account and vault attributes are filled in, where the other 1PUX data documents leave
// them empty. Item I1 carries many optional members, I2 has empty details and no favIndex, urls or
// tags. I1 also has empty "fields" and "passwordHistory" arrays, which differ from the absent ones
// of I2. "ps" is a whole number and "pbe" a fraction, and the second url has no label.
const QByteArray onePuxExportDocument = R"({"accounts": [{
  "attrs": {"accountName": "Family", "name": "Ada Lovelace", "avatar": "ada.png", "email": "ada@example.org",
            "uuid": "ACC1", "domain": "https://family.example.org/"},
  "vaults": [{
    "attrs": {"uuid": "V1", "desc": "Shared logins", "avatar": "v.png", "name": "Shared", "type": "E"},
    "items": [
      {"uuid": "I1", "favIndex": 1, "createdAt": 1700000000, "updatedAt": 1700000100, "state": "active",
       "categoryUuid": "001",
       "overview": {"subtitle": "ada", "title": "Mail", "url": "https://mail.example.org",
                    "urls": [{"label": "website", "url": "https://mail.example.org"}, {"url": "https://m.example.org"}],
                    "ps": 80, "pbe": 64.5, "pgrng": true, "tags": ["work", "mail"]},
       "details": {"loginFields": [{"value": "ada", "fieldType": "T"}], "notesPlain": "Two-factor on",
                   "sections": [{"title": "Extra", "name": "extra", "fields": []}],
                   "passwordHistory": [],
                   "documentAttributes": {"fileName": "scan.pdf", "documentId": "D1", "decryptedSize": 2048}}},
      {"uuid": "I2", "createdAt": 1, "updatedAt": 2, "state": "archived", "categoryUuid": "999",
       "overview": {"subtitle": "", "title": "Bare"}, "details": {}}]}]}]})";

// The two logins differ on purpose in what they lack: the second has empty domain, email and
// password strings, but no note or secondaryLogin member at all. Key spelling varies between
// sections and must stay as it is: "DateOfBirth" in DRIVERLICENCE but "dateOfBirth" in IDENTITY,
// and "name 1" with a space in PHONE.
const QByteArray dashlaneDocument = R"({
  "ADDRESS": [{"addressFull": "1 Main St", "addressName": "Home", "city": "Springfield", "country": "US",
               "receiver": "Ada", "state": "IL", "zipcode": "62701"}],
  "AUTHENTIFIANT": [{"domain": "example.org", "email": "ada@example.org", "login": "ada", "note": "old account",
                     "password": "pw-1", "secondaryLogin": "ada2", "title": "Example"},
                    {"domain": "", "email": "", "login": "bob", "password": "", "title": "Bare"}],
  "BANKSTATEMENT": [{"BankAccountBIC": "BIC1", "BankAccountBank": "Bank", "BankAccountIBAN": "DE00 1234",
                     "BankAccountName": "Checking", "BankAccountOwner": "Ada", "PersonalNote": "joint"}],
  "DRIVERLICENCE": [{"DateOfBirth": "1990-01-02", "DeliveryDate": "2010-03-04", "ExpireDate": "2030-05-06",
                     "Fullname": "Ada Lovelace", "LinkedIdentity": "ID1", "Number": "D123", "PersonalNote": "car",
                     "Sex": "F", "State": "IL"}],
  "EMAIL": [{"email": "ada@example.org"}],
  "IDENTITY": [{"dateOfBirth": "10 Dec 1815", "dateOfBirthArea": "London", "fullName": "Ada Lovelace",
                "placeOfBirth": "London", "pseudo": "ada"}],
  "PHONE": [{"name 1": "Ada", "name 2": "Mobile", "number": "+1 555 0100", "type": "mobile"}],
  "SOCIALSECURITYSTATEMENT": [{"DateOfBirth": "1990-01-02", "LinkedIdentity": "ID1", "PersonalNote": "n",
                               "Sex": "F", "SocialSecurityFullname": "Ada Lovelace", "SocialSecurityNumber": "078-05"}],
  "COMPANY": [{"name": "Analytical Engines", "jobTitle": "Programmer"}],
  "IDCARD": [{"number": "ID-9"}],
  "PAYMENTMEANS_CREDITCARD": [{"cardNumber": "4111 1111", "securityCode": "123"}],
  "PERSONALWEBSITE": [{"website": "https://ada.example.org"}],
  "PASSPORT": [{"number": "P-1", "expireDate": "2031-01-01"}]
})";

// Folder F2 lies inside F1, so the first item sits under Work, then Servers. Its notes member is
// null rather than missing. The custom fields are an array of objects in which "pin" occurs twice,
// as 1234 and 9999, so collecting them into one map would lose a value. The second item has no
// members, not even a name or identifiers.
const QByteArray passwordBossDocument = R"({
  "folders": [{"id": "F1", "name": "Work"}, {"id": "F2", "name": "Servers", "parent": "F1"}],
  "items": [
    {"tags": ["ops"], "name": "Router", "type": "Login", "folder": "F2", "login_url": "https://10.0.0.1",
     "subtitle": "admin",
     "identifiers": {"username": "admin", "password": "pw-1", "notes": null,
                     "custom_fields": [{"pin": "1234"}, {"pin": "9999", "serial": "S1"}]}},
    {}]
})";

// A small item to change one member at a time. For example, the object path
// accounts/0/vaults/0/items/0/overview with the key "title" reaches "Mail". The two times differ,
// 5 and 6, so swapped values would show.
const QByteArray onePuxOneItemDocument = R"({"accounts": [{"attrs": {}, "vaults": [{"attrs": {}, "items": [
    {"uuid": "I1", "createdAt": 5, "updatedAt": 6, "state": "active", "categoryUuid": "001",
     "overview": {"subtitle": "", "title": "Mail"}, "details": {}}]}]}]})";

// The attributes are a document of their own, with no accounts, and the version is a number, not a
// string.
const QByteArray onePuxAttributesV3 = R"({"version": 3, "description": "1PUX export", "timestamp": 1700000000})";

// Two items of two categories, one with every kind of overview and login field and an
// attached document, the other bare.
const QByteArray onePuxTwoItemsData = R"({"accounts": [{"attrs": {}, "vaults": [{"attrs": {}, "items": [
  {"uuid": "I1", "favIndex": 1, "createdAt": 1, "updatedAt": 2, "state": "active", "categoryUuid": "001",
   "overview": {"subtitle": "ada", "title": "Mail", "urls": [{"label": "", "url": "https://a.example.org"},
                {"label": "sign-in", "url": "https://b.example.org"}, {"url": "https://c.example.org"}],
                "tags": ["work", "two words"]},
   "details": {"loginFields": [
      {"value": "ada@example.org", "fieldType": "E", "designation": "username"},
      {"value": "ada", "fieldType": "T", "designation": "username"},
      {"value": "pw-1", "fieldType": "P", "designation": "password"},
      {"value": "k-1", "name": "account-key", "fieldType": "T"},
      {"value": "t-1", "name": "my password here", "fieldType": "T"},
      {"value": "t-2", "name": "Password hint", "fieldType": "T"},
      {"value": "t-3", "fieldType": "TEL"},
      {"value": "t-4", "fieldType": "X"}],
    "notesPlain": "Two-factor on",
    "passwordHistory": [{"value": "pw-0", "time": 1600000000}],
    "documentAttributes": {"fileName": "scan.pdf", "documentId": "D1", "decryptedSize": 9}}},
  {"uuid": "I2", "createdAt": 1, "updatedAt": 2, "state": "archived", "categoryUuid": "101",
   "overview": {"subtitle": "", "title": "", "tags": []}, "details": {"notesPlain": ""}}]}]}]})";

// The category " +2x" has a space, a sign and a trailing letter: C's atoi reads it as 2, while
// QString::toInt refuses it. Two fields have empty titles, and "Nothing" has a value object
// without a kind. One address has just a street, the other a city, zip and the country "zz". The
// document id contains a parent-folder step and comes without a decryptedSize.
const QByteArray onePuxEdgeCasesData = R"({"accounts": [{"attrs": {}, "vaults": [{"attrs": {}, "items": [
  {"uuid": "I1", "createdAt": 1, "updatedAt": 2, "state": "active", "categoryUuid": " +2x",
   "overview": {"subtitle": "", "title": "Card"},
   "details": {"sections": [{"title": "S", "fields": [
     {"title": "", "id": "u", "value": {"url": "https://x.example.org"}, "guarded": false, "multiline": false,
      "dontGenerate": false},
     {"title": "", "id": "s", "value": {"string": "plain"}, "guarded": false, "multiline": false,
      "dontGenerate": false},
     {"title": "Reminder", "id": "remindera", "value": {"string": "r"}, "guarded": false,
      "multiline": false, "dontGenerate": false},
     {"title": "Secret", "id": "other", "value": {"concealed": "c"}, "guarded": false, "multiline": false,
      "dontGenerate": false},
     {"title": "Nothing", "id": "n", "value": {}, "guarded": false, "multiline": false, "dontGenerate": false},
     {"title": "Where", "id": "a", "value": {"address": {"street": "Elm 1", "city": "", "state": "",
      "zip": "", "country": ""}}, "guarded": false, "multiline": false, "dontGenerate": false},
     {"title": "Abroad", "id": "b", "value": {"address": {"street": "", "city": "Oslo", "state": "",
      "zip": "0150", "country": "zz"}}, "guarded": false, "multiline": false, "dontGenerate": false}]}],
    "documentAttributes": {"fileName": "scan.pdf", "documentId": "../D1"}}}]}]}]})";

// Rows with little to name them by. The first login has just a domain and the second has nothing
// filled in; one licence has a state, the other none, and both lack the Fullname member. Three
// e-mail rows share a section. The cards run from a filled value through an empty one to an object
// without members.
const QByteArray dashlaneNamesDocument = R"({
  "AUTHENTIFIANT": [{"domain": "d.example.org", "email": "", "login": "", "password": "", "title": ""},
                    {"domain": "", "email": "", "login": "", "password": "", "title": ""}],
  "DRIVERLICENCE": [{"DateOfBirth": "", "DeliveryDate": "", "ExpireDate": "", "Number": "", "State": "CA"},
                    {"DateOfBirth": "", "DeliveryDate": "", "ExpireDate": "", "Number": "", "State": ""}],
  "EMAIL": [{"email": "a@example.org"}, {"email": "b@example.org"}, {"email": "c@example.org"}],
  "PHONE": [{"name 1": "Ada", "name 2": "", "number": "1", "type": "t"}],
  "PAYMENTMEANS_CREDITCARD": [{"n": "1"}, {"n": ""}, {}]
})";

// Folders C and E are both Top, Mid, Low, and D is a second Mid at the root, so a name or even a
// whole path does not identify one id. The items name a folder that exists, none at all, or
// "nowhere", which matches no id. "favorite" is text, not a boolean: "yes", " -007" and "false".
// Names may be at the top, inside identifiers, empty or absent, and the phone and notes keys vary
// in spelling and case.
const QByteArray passwordBossFoldersDocument = R"({
  "folders": [{"id": "A", "name": "Top"}, {"id": "B", "name": "Mid", "parent": "A"},
              {"id": "C", "name": "Low", "parent": "B"}, {"id": "D", "name": "Mid"},
              {"id": "E", "name": "Low", "parent": "B"}],
  "items": [
    {"name": "Deep", "folder": "C", "type": "Ignored", "login_url": "https://deep.example.org",
     "identifiers": {"notes": "n", "bank_phone": "1", "Phone": "2", "favorite": "yes",
                     "username": "ada", "type": "x"}},
    {"type": "Logins", "identifiers": {"name": "Bank", "favorite": " -007"}},
    {"folder": "nowhere", "type": "Logins", "identifiers": {"favorite": "false"}},
    {"folder": "E", "name": "", "identifiers": {"phoneNumber": "3", "password": "", "Notes": "N"}}]
})";
