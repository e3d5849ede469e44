/*
 * Turns a JSON text into the cameras of a simulated world, giving up at the first fault.
 * ParseWorld parses the text, wraps the result in a Value and hands each element of the camera
 * list to ReadCamera, which reads identity and sensor, has TreeBuilder flatten the nested features
 * into one node vector, constructs the CameraState and then writes the starting values into it.
 * The readers report a fault by throwing through Fail, and ParseWorld turns that into the caller's
 * text. Values refer to the parsed JSON without owning it, so the document has to outlive them.
 * One set of camera IDs is shared by all cameras of a world.
 */
#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <set>
#include <unordered_set>

#include "sdk/sim/camera_state.h"
#include "sdk/sim/world.h"

namespace tvn::sim {
namespace {

using Json = nlohmann::ordered_json;

// Applies to a string feature that gives no maxLength, so a starting value of 65 bytes is refused
// unless maxLength is raised.
constexpr uint32_t kDefaultStringLength = 64;
constexpr uint32_t kReadWrite = J_ACCESS_READ_WRITE;
constexpr uint32_t kBeginner = J_VISIBILITY_BEGINNER;

// Not derived from std::exception: a handler for that type lets it pass, so code that calls these
// readers needs a handler for Fault itself.
struct Fault {
    std::string place;
    std::string what;
};

// The document's root has an empty place, which is shown as "/". Since this never returns, readers
// such as Integer can end in it without a return value.
[[noreturn]] void Fail(const std::string& place, const std::string& what) {
    throw Fault{place.empty() ? std::string("/") : place, what};
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    // std::tolower is undefined for negative values other than EOF, and a byte from 0x80 up can be
    // negative as a plain char; hence the unsigned parameter.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// Reads one JSON value at a known place, so that every fault names where it is.
class Value {
public:
    // Keeps a reference to the JSON but its own copy of the place. Passing a temporary JSON value
    // would leave the reference dangling.
    Value(const Json& json, std::string place) : json_(json), place_(std::move(place)) {}

    const Json& json() const { return json_; }
    const std::string& place() const { return place_; }

    // False for anything but an object. A member set to null counts as present, so it does not get
    // the fallback of the optional readers but fails their type check.
    bool Has(const char* key) const { return json_.contains(key); }
    // Tests for the key first because the library's at() throws its own exception type, which the
    // Fault handler in ParseWorld does not catch. The place grows with each step: "/cameras/0"
    // becomes "/cameras/0/model".
    Value At(const char* key) const {
        if (!json_.contains(key)) Fail(place_, std::string("'") + key + "' is missing");
        return Value(json_.at(key), place_ + "/" + key);
    }
    // Makes no range check of its own, so callers keep the index below ArraySize().
    Value At(size_t index) const {
        return Value(json_.at(index), place_ + "/" + std::to_string(index));
    }

    // Refuses members outside the list, so that a misspelt optional member is reported instead of
    // silently taking its default. Absent members are not its concern: At reports those that are
    // required.
    void ExpectObject(std::initializer_list<const char*> allowed) const {
        if (!json_.is_object()) Fail(place_, "must be an object");
        for (const auto& member : json_.items()) {
            const bool known = std::any_of(allowed.begin(), allowed.end(),
                                           [&](const char* name) { return member.key() == name; });
            if (!known) Fail(place_, "unknown member '" + member.key() + "'");
        }
    }
    // Doubles as the type check for lists; callers run it before they index into the value.
    size_t ArraySize() const {
        if (!json_.is_array()) Fail(place_, "must be an array");
        return json_.size();
    }

    std::string Text() const {
        if (!json_.is_string()) Fail(place_, "must be a text");
        return json_.get<std::string>();
    }
    std::string Text(const char* key, const std::string& fallback) const {
        return Has(key) ? At(key).Text() : fallback;
    }
    std::string Name() const {
        std::string name = Text();
        if (name.empty()) Fail(place_, "must not be empty");
        return name;
    }

    // An integer, or a text holding one in decimal or with a 0x prefix in hexadecimal.
    int64_t Integer() const {
        if (json_.is_number_integer()) return json_.get<int64_t>();
        if (json_.is_string()) {
            const std::string text = json_.get<std::string>();
            try {
                size_t used = 0;
                // Base 0 lets the prefix choose the base: "0x10" reads as 16 and "10" as 10.
                // Parsing stops at the first foreign character, so the length test is what refuses
                // "12abc", where used is 2 and the size 5.
                const int64_t value = std::stoll(text, &used, 0);
                if (used == text.size()) return value;
            } catch (const std::logic_error&) {
            }
        }
        // Reached by other JSON types, by text with something left over, and by text that stoll
        // rejects as unreadable or too large; both of its exceptions derive from std::logic_error.
        Fail(place_, "must be an integer (a number, or a text such as \"0x01080001\")");
    }
    int64_t Integer(const char* key, int64_t fallback) const {
        return Has(key) ? At(key).Integer() : fallback;
    }
    // The range is tested on 64 bits before narrowing; otherwise 4294967297 would pass as 1. The
    // fallback is returned unchecked.
    uint32_t Count(const char* key, uint32_t fallback) const {
        if (!Has(key)) return fallback;
        const int64_t value = At(key).Integer();
        if (value < 0 || value > 0x7FFFFFFF) {
            Fail(place_ + "/" + key, "must be from 0 to 2147483647");
        }
        return static_cast<uint32_t>(value);
    }
    // Takes whole numbers as well as fractions, but no text, unlike Integer.
    double Number() const {
        if (!json_.is_number()) Fail(place_, "must be a number");
        return json_.get<double>();
    }
    double Number(const char* key, double fallback) const {
        return Has(key) ? At(key).Number() : fallback;
    }

    // Accepts the mode as a number or as a two-letter text in capitals. A number outside the range
    // and an unknown text both fall through to the same fault.
    uint32_t Access() const {
        if (json_.is_number_integer()) {
            const int64_t mode = json_.get<int64_t>();
            if (mode >= J_ACCESS_NOT_IMPLEMENTED && mode <= J_ACCESS_READ_WRITE) {
                return static_cast<uint32_t>(mode);
            }
        } else if (json_.is_string()) {
            const std::string mode = json_.get<std::string>();
            if (mode == "RW") return J_ACCESS_READ_WRITE;
            if (mode == "RO") return J_ACCESS_READ_ONLY;
            if (mode == "WO") return J_ACCESS_WRITE_ONLY;
            if (mode == "NA") return J_ACCESS_NOT_AVAILABLE;
            if (mode == "NI") return J_ACCESS_NOT_IMPLEMENTED;
        }
        Fail(place_, "must be an access mode: \"RW\", \"RO\", \"WO\", \"NA\", \"NI\" or 0 to 4");
    }
    uint32_t Visibility() const {
        if (json_.is_number_integer()) {
            const int64_t level = json_.get<int64_t>();
            if (level >= J_VISIBILITY_BEGINNER && level <= J_VISIBILITY_INVISIBLE) {
                return static_cast<uint32_t>(level);
            }
        } else if (json_.is_string()) {
            // Letter case is ignored here, so "Guru" and "guru" are the same; the access modes are
            // compared exactly.
            const std::string level = Lower(json_.get<std::string>());
            if (level == "beginner") return J_VISIBILITY_BEGINNER;
            if (level == "expert") return J_VISIBILITY_EXPERT;
            if (level == "guru") return J_VISIBILITY_GURU;
            if (level == "invisible") return J_VISIBILITY_INVISIBLE;
        }
        Fail(place_,
             "must be a visibility: \"beginner\", \"expert\", \"guru\", \"invisible\" or "
             "0 to 3");
    }

private:
    const Json& json_;
    std::string place_;
};

// Builds the node vector of one camera.
class TreeBuilder {
public:
    // Puts the root at index 0 and adds the features below it depth first. The vector is moved out
    // at the end, so a builder serves one build.
    std::vector<Node> Build(const Value& features) {
        Node root;
        root.kind = NodeKind::kCategory;
        root.name = "Root";
        root.display_name = "Root";
        root.full_name = "Root";
        root.access = J_ACCESS_READ_ONLY;
        nodes_.push_back(root);
        // Reserves the name, so no feature further down can be called "Root" too.
        names_.insert("Root");
        AddChildren(features, 0);
        // A member is not moved implicitly on return; without std::move the whole vector would be
        // copied.
        return std::move(nodes_);
    }

private:
    void AddChildren(const Value& features, int parent) {
        const size_t count = features.ArraySize();
        for (size_t i = 0; i < count; ++i) {
            const int child = AddNode(features.At(i), parent);
            // The parent is looked up by index again after AddNode, because adding nodes can
            // reallocate the vector and would invalidate a reference held across the call.
            // Children keep the order of the list.
            nodes_[static_cast<size_t>(parent)].children.push_back(child);
        }
    }

    // Appends one feature, with everything below it, and returns its index. Each kind has to
    // append its node exactly once and before its children. With the root at 0, a category at 1
    // holding two integers puts them at 2 and 3, and the next sibling gets 4.
    int AddNode(const Value& spec, int parent) {
        // The allowed members depend on the kind, so ExpectObject comes later; without this test a
        // number in the list would be reported as lacking 'kind'.
        if (!spec.json().is_object()) Fail(spec.place(), "must be an object");
        const std::string kind = spec.At("kind").Text();
        Node node;
        node.name = spec.At("name").Name();
        // Feature names are unique over the whole tree, not just within a category, since starting
        // values address features by bare name. Enumeration entries are not entered here, so two
        // enumerations may both have an "Off".
        if (!names_.insert(node.name).second) {
            Fail(spec.place() + "/name", "the name '" + node.name + "' is used twice");
        }
        node.display_name = spec.Text("displayName", node.name);
        // Holds the direct parent only, not the whole path: "Gain" in a category "Analog" becomes
        // "Analog::Gain" however deep the category lies.
        node.full_name = nodes_[static_cast<size_t>(parent)].name + "::" + node.name;
        node.parent = parent;
        node.access = spec.Has("access") ? spec.At("access").Access() : kReadWrite;
        node.visibility = spec.Has("visibility") ? spec.At("visibility").Visibility() : kBeginner;
        // The place the node will take when it is appended; nothing may be added to the vector in
        // between.
        const int index = static_cast<int>(nodes_.size());
        if (kind == "category") {
            spec.ExpectObject({"name", "kind", "displayName", "access", "visibility", "features"});
            node.kind = NodeKind::kCategory;
            // Appended before its features are read, since they look up the parent's name and add
            // themselves to its children through this index.
            nodes_.push_back(node);
            if (spec.Has("features")) AddChildren(spec.At("features"), index);
            return index;
        }
        if (kind == "integer") {
            ReadInteger(spec, node);
        } else if (kind == "float") {
            ReadFloat(spec, node);
        } else if (kind == "string") {
            spec.ExpectObject(
                {"name", "kind", "displayName", "access", "visibility", "value", "maxLength"});
            node.kind = NodeKind::kString;
            node.max_length = spec.Count("maxLength", kDefaultStringLength);
            node.text = spec.Text("value", "");
            // Compares bytes, not characters; a text of exactly maxLength passes.
            if (node.text.size() > node.max_length) {
                Fail(spec.place() + "/value", "is longer than maxLength");
            }
        } else if (kind == "command") {
            spec.ExpectObject({"name", "kind", "displayName", "access", "visibility"});
            node.kind = NodeKind::kCommand;
        } else if (kind == "boolean") {
            ReadBoolean(spec, node);
            // The node goes in first because AddEntry attaches to it by index. False lands at
            // index + 1 and True at index + 2, with values that match the 0 or 1 read into
            // int_value.
            nodes_.push_back(node);
            AddEntry(index, "False", "False", 0, J_ACCESS_READ_WRITE, 0.0);
            AddEntry(index, "True", "True", 1, J_ACCESS_READ_WRITE, 0.0);
            return index;
        } else if (kind == "enumeration") {
            // Appended with its common fields alone; ReadEnumeration sets the kind and value in
            // place, after the entries have been attached to this index.
            nodes_.push_back(node);
            ReadEnumeration(spec, index);
            return index;
        } else {
            Fail(spec.place() + "/kind", "unknown kind '" + kind +
                                             "' (category, integer, float, enumeration, boolean, "
                                             "command or string)");
        }
        nodes_.push_back(node);
        return index;
    }

    // Fills a node that is not yet in the vector. Without "inc" the step is 1, and without "value"
    // the minimum is taken.
    static void ReadInteger(const Value& spec, Node& node) {
        spec.ExpectObject(
            {"name", "kind", "displayName", "access", "visibility", "min", "max", "inc", "value"});
        node.kind = NodeKind::kInteger;
        node.int_min = spec.At("min").Integer();
        node.int_max = spec.At("max").Integer();
        node.int_inc = spec.Integer("inc", 1);
        node.int_value = spec.Integer("value", node.int_min);
        // The order matters: the step is known to be 1 or more, and the value to lie within the
        // bounds, before OnStep is asked.
        if (node.int_inc < 1) Fail(spec.place() + "/inc", "must be 1 or more");
        if (node.int_min > node.int_max) Fail(spec.place() + "/max", "must not be below min");
        if (node.int_value < node.int_min || node.int_value > node.int_max ||
            !OnStep(node.int_value, node.int_min, node.int_inc)) {
            Fail(spec.place() + "/value", "must lie between min and max, on a step of inc");
        }
    }

    static void ReadFloat(const Value& spec, Node& node) {
        spec.ExpectObject(
            {"name", "kind", "displayName", "access", "visibility", "min", "max", "value"});
        node.kind = NodeKind::kFloat;
        node.double_min = spec.At("min").Number();
        node.double_max = spec.At("max").Number();
        node.double_value = spec.Number("value", node.double_min);
        if (node.double_min > node.double_max) Fail(spec.place() + "/max", "must not be below min");
        // Both bounds are allowed values, and there is no step to keep, unlike for integers.
        if (node.double_value < node.double_min || node.double_value > node.double_max) {
            Fail(spec.place() + "/value", "must lie between min and max");
        }
    }

    // The starting value may be true, false, or the integer 0 or 1, which Integer also accepts as
    // text. Without one, the node keeps the value it was created with.
    static void ReadBoolean(const Value& spec, Node& node) {
        spec.ExpectObject(
            {"name", "kind", "displayName", "access", "visibility", "value", "pattern", "stepMs"});
        node.kind = NodeKind::kBoolean;
        if (spec.Has("value")) {
            const Value value = spec.At("value");
            if (value.json().is_boolean()) {
                node.int_value = value.json().get<bool>() ? 1 : 0;
            } else {
                node.int_value = value.Integer();
                if (node.int_value != 0 && node.int_value != 1) {
                    Fail(value.place(), "must be true, false, 0 or 1");
                }
            }
        }
        node.pattern = spec.Text("pattern", "");
        node.pattern_step_ms = spec.Count("stepMs", 0);
        // An absent pattern is read as empty text and passes, as there is no foreign character to
        // find.
        if (node.pattern.find_first_not_of("01") != std::string::npos) {
            Fail(spec.place() + "/pattern", "must hold only '0' and '1'");
        }
        // The step is required only with a pattern; an absent stepMs has been read as 0 and is
        // caught here.
        if (!node.pattern.empty() && node.pattern_step_ms == 0) {
            Fail(spec.place() + "/stepMs", "must be given, 1 or more, with a pattern");
        }
    }

    // Needs the enumeration's node already at index. It adds the entries as children and then
    // settles on the current entry.
    void ReadEnumeration(const Value& spec, int index) {
        spec.ExpectObject(
            {"name", "kind", "displayName", "access", "visibility", "entries", "value"});
        nodes_[static_cast<size_t>(index)].kind = NodeKind::kEnumeration;
        const Value entries = spec.At("entries");
        if (entries.ArraySize() == 0) Fail(entries.place(), "must hold at least one entry");
        // Local to one enumeration, so names and values must differ within it but may recur in
        // another.
        std::set<std::string> entry_names;
        std::set<int64_t> entry_values;
        for (size_t i = 0; i < entries.ArraySize(); ++i) {
            const Value entry = entries.At(i);
            entry.ExpectObject({"name", "value", "displayName", "access", "frameRate"});
            const std::string name = entry.At("name").Name();
            const int64_t value = entry.At("value").Integer();
            if (!entry_names.insert(name).second) {
                Fail(entry.place() + "/name", "the entry name '" + name + "' is used twice");
            }
            if (!entry_values.insert(value).second) {
                Fail(entry.place() + "/value", "the entry value is used twice");
            }
            AddEntry(index, name, entry.Text("displayName", name), value,
                     entry.Has("access") ? entry.At("access").Access() : kReadWrite,
                     entry.Number("frameRate", 0.0));
        }
        // Taken only once all entries are in: AddEntry grows the vector, which could leave an
        // earlier reference dangling.
        Node& node = nodes_[static_cast<size_t>(index)];
        // The first entry is the default; front() is valid because an empty entry list was refused
        // above.
        node.int_value = nodes_[static_cast<size_t>(node.children.front())].int_value;
        if (spec.Has("value")) {
            const Value value = spec.At("value");
            // A text is compared with entry names and anything else is read as an entry value.
            // With Off = 0 and On = 5, both "On" and 5 select On, while the text "5" would match
            // only an entry of that name.
            const auto matches = [&](int child) {
                const Node& entry = nodes_[static_cast<size_t>(child)];
                return value.json().is_string() ? entry.name == value.json().get<std::string>()
                                                : entry.int_value == value.Integer();
            };
            const auto found = std::find_if(node.children.begin(), node.children.end(), matches);
            if (found == node.children.end()) Fail(value.place(), "names no entry");
            // Stores the entry's value, not its position among the children: 5 in the example
            // above, not 1.
            node.int_value = nodes_[static_cast<size_t>(*found)].int_value;
        }
    }

    // Attaches one entry to a node already in the vector. Uniqueness is left to the caller.
    void AddEntry(int parent, const std::string& name, const std::string& display_name,
                  int64_t value, uint32_t access, double frame_rate) {
        Node entry;
        entry.kind = NodeKind::kEnumEntry;
        entry.name = name;
        entry.display_name = display_name;
        entry.full_name = nodes_[static_cast<size_t>(parent)].name + "::" + name;
        entry.parent = parent;
        entry.access = access;
        entry.int_value = value;
        entry.frame_rate = frame_rate;
        // The size before the append is the index the entry is about to get, so these two lines
        // must keep their order.
        nodes_[static_cast<size_t>(parent)].children.push_back(static_cast<int>(nodes_.size()));
        nodes_.push_back(entry);
    }

    std::vector<Node> nodes_;
    std::unordered_set<std::string> names_;
};

// Worded to follow the place in the final text, as in "at /cameras/0/values/Gain: is out of the
// feature's range".
const char* StatusFault(J_Status status) {
    switch (status) {
        case J_ERR_OUT_OF_RANGE:
            return "is out of the feature's range";
        case J_ERR_WRONG_NODE_TYPE:
            return "does not suit the feature's kind";
        case J_ERR_INVALID_PARAMETER:
            return "cannot be read for the feature's kind";
        default:
            return "cannot be set";
    }
}

// Starting values, written in file order past the access modes, as the camera sets them.
void ApplyValues(CameraState& camera, const Value& values) {
    // ExpectObject cannot serve here, as the allowed names are those of the camera's features; an
    // unknown one is caught by Find below.
    if (!values.json().is_object()) Fail(values.place(), "must be an object");
    for (const auto& member : values.json().items()) {
        const Value value(member.value(), values.place() + "/" + member.key());
        const int index = camera.Find(member.key());
        if (index < 0) Fail(value.place(), "names no feature");
        // Matters for whole numbers only: 30 goes to SetDouble for a float feature and to SetInt
        // for any other. A number with a fraction goes to SetDouble whatever the kind, and the
        // returned status tells whether it suits.
        const bool is_float = camera.Shape(index).kind == NodeKind::kFloat;
        const Json& json = value.json();
        J_Status status = J_OK;
        if (json.is_boolean()) {
            status = camera.SetInt(index, json.get<bool>() ? 1 : 0, true);
        } else if (json.is_number_integer() && !is_float) {
            status = camera.SetInt(index, json.get<int64_t>(), true);
        } else if (json.is_number()) {
            status = camera.SetDouble(index, json.get<double>(), true);
        } else if (json.is_string()) {
            status = camera.SetText(index, json.get<std::string>(), true);
        } else if (json.is_object()) {
            // A line status of the built-in tree driven by a pattern.
            value.ExpectObject({"pattern", "stepMs"});
            // An absent stepMs is passed on as 0; whether pattern and step are acceptable is
            // decided by the status.
            status = camera.SetPattern(index, value.At("pattern").Text(), value.Count("stepMs", 0));
        } else {
            Fail(value.place(), "must be a number, a text, true, false or a pattern");
        }
        // Values written before the fault stay in this camera, but the exception leaves ReadCamera
        // and the camera is dropped with it.
        if (status != J_OK) Fail(value.place(), StatusFault(status));
    }
}

// The member `name` of `holder`, true or false; `fallback` when absent.
bool Flag(const Value& holder, const char* name, bool fallback) {
    if (!holder.Has(name)) return fallback;
    const Value flag = holder.At(name);
    // Strict: 0 and 1 are refused here, though a boolean feature's starting value may be written
    // that way.
    if (!flag.json().is_boolean()) Fail(flag.place(), "must be true or false");
    return flag.json().get<bool>();
}

// Reads one camera and adds its IDs to the set shared with the others. Model, serial number, MAC
// address, camera IDs and features are required; the rest have defaults.
std::shared_ptr<CameraState> ReadCamera(const Value& spec, std::unordered_set<std::string>& ids) {
    spec.ExpectObject({"manufacturer", "model", "serialNumber", "macAddress", "ipAddress",
                       "subnetMask", "userName", "cameraIds", "sensor", "timeCodeRate", "loseEvery",
                       "features", "values", "booleanEntries"});
    CameraIdentity identity;
    identity.manufacturer = spec.Text("manufacturer", "JAI Corporation");
    identity.model = spec.At("model").Name();
    identity.serial_number = spec.At("serialNumber").Name();
    identity.mac_address = spec.At("macAddress").Name();
    identity.ip_address = spec.Text("ipAddress", "0.0.0.0");
    identity.subnet_mask = spec.Text("subnetMask", "255.255.0.0");
    identity.user_name = spec.Text("userName", "");
    const Value id_list = spec.At("cameraIds");
    if (id_list.ArraySize() == 0) Fail(id_list.place(), "must hold at least one camera ID");
    for (size_t i = 0; i < id_list.ArraySize(); ++i) {
        const Value item = id_list.At(i);
        CameraIdentity::Id id;
        // An ID is either an object, which may name its interface, or a bare text.
        if (item.json().is_object()) {
            item.ExpectObject({"id", "interface"});
            id.id = item.At("id").Name();
            id.interface_name = item.Text("interface", "");
        } else {
            id.id = item.Name();
        }
        // The set spans all cameras read so far, so an ID can recur neither within a camera nor in
        // a later one; a lookup by ID thus has a single answer.
        if (!ids.insert(id.id).second)
            Fail(item.place(), "the camera ID '" + id.id + "' is used twice");
        identity.ids.push_back(id);
    }

    CameraState::Sensor sensor;
    // Without "sensor" the defaults of CameraState::Sensor stand. When it is given, both sizes are
    // needed, since an absent one reads as 0 and is refused.
    if (spec.Has("sensor")) {
        const Value size = spec.At("sensor");
        size.ExpectObject({"width", "height", "sizeFollowsOffset"});
        sensor.width = size.Count("width", 0);
        sensor.height = size.Count("height", 0);
        if (sensor.width == 0 || sensor.height == 0) {
            Fail(size.place(), "needs a width and a height of 1 or more");
        }
        sensor.size_follows_offset = Flag(size, "sizeFollowsOffset", false);
    }
    const uint32_t time_code_rate = spec.Count("timeCodeRate", 0);
    const bool boolean_entries = Flag(spec, "booleanEntries", true);

    std::vector<Node> nodes;
    const Value features = spec.At("features");
    if (features.json().is_string()) {
        if (features.Text() != "builtin") Fail(features.place(), "must be an array or \"builtin\"");
        // Has to be a named variable that lives through Build, because the Value refers to it. The
        // place in parentheses sets faults in this tree apart from places in the caller's text.
        const Json builtin = Json::parse(BuiltinFeaturesJson());
        nodes = TreeBuilder().Build(Value(builtin, "(built-in features)"));
    } else {
        nodes = TreeBuilder().Build(features);
    }
    auto camera = std::make_shared<CameraState>(std::move(identity), std::move(nodes), sensor,
                                                time_code_rate, boolean_entries);
    camera->SetFrameLoss(spec.Count("loseEvery", 0));
    // Comes after construction because starting values go through the camera's own setters, which
    // check them against the finished tree.
    if (spec.Has("values")) ApplyValues(*camera, spec.At("values"));
    return camera;
}

}  // namespace

std::shared_ptr<World> ParseWorld(std::string_view json_text, std::string& fault) {
    // The JSON reader takes a zero byte for the end of the input; such a file is no text at all.
    if (const size_t zero = json_text.find('\0'); zero != std::string_view::npos) {
        fault = "holds a zero byte at byte " + std::to_string(zero) + ": not a JSON text";
        return nullptr;
    }
    Json root;
    try {
        root = Json::parse(json_text, nullptr, true, true);
    } catch (const Json::exception& error) {
        // A syntax error's text carries the line and column: "[json.exception.parse_error.101]
        // parse error at line 3, column 7: syntax error ..."; a number too large for a double
        // is an out-of-range error that names the number. The tag is dropped.
        const std::string what = error.what();
        // Adding 2 steps over the bracket and the space; a message without a tag is passed on
        // whole.
        const size_t tag_end = what.find("] ");
        fault = tag_end == std::string::npos ? what : what.substr(tag_end + 2);
        return nullptr;
    }
    try {
        // The root's empty place makes its members read "/cameras" rather than "//cameras". The
        // JSON is declared outside this block and outlives every Value made from it.
        const Value top(root, "");
        top.ExpectObject({"cameras"});
        const Value cameras = top.At("cameras");
        // Handed out only when complete: a fault in any camera discards those already read. An
        // empty camera list gives a world without cameras.
        auto world = std::make_shared<World>();
        std::unordered_set<std::string> ids;
        for (size_t i = 0; i < cameras.ArraySize(); ++i) {
            world->cameras.push_back(ReadCamera(cameras.At(i), ids));
        }
        return world;
    } catch (const Fault& error) {
        // Reads, for example, "at /cameras/0/model: must not be empty".
        fault = "at " + error.place + ": " + error.what;
        return nullptr;
    }
}

}  // namespace tvn::sim
