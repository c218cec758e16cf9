// Entry wrappers: literal uniform arguments, and interface structs for the
// structs that share one type with others of their shape.
#include "effect_entry_wrapper.h"

#include <algorithm>
#include <sstream>
#include <vector>

namespace prism::d3dx9 {
namespace {

// A parameter as written: its direction and type, the semantic part (from
// its ':' on), and whether it is an array.
struct ParamShape {
  bool in = true, out = false;
  std::string type;
  std::string semantic;
  bool array = false;
};

ParamShape ShapeOf(const FunctionParam& p) {
  ParamShape shape;
  std::string text = p.text;
  if (const size_t colon = text.find(':'); colon != std::string::npos) {
    shape.semantic = text.substr(colon);
    text.erase(colon);
  }
  std::istringstream words(text);
  std::vector<std::string> tokens;
  for (std::string w; words >> w;) tokens.push_back(w);
  bool named = false;
  for (const std::string& t : tokens) {
    if (named) {
      shape.array = shape.array || t.find('[') != std::string::npos;
      continue;
    }
    if (t == p.name || t.rfind(p.name + "[", 0) == 0) {
      named = true;
      shape.array = t.find('[') != std::string::npos;
    } else if (t == "out") {
      shape.in = false, shape.out = true;
    } else if (t == "inout") {
      shape.out = true;
    } else if (t != "in" && t != "uniform" && t != "const") {
      shape.type = t;
    }
  }
  return shape;
}

const UnifiedStruct* Unified(const EffectDescription& effect, const std::string& type) {
  for (const UnifiedStruct& u : effect.unifiedStructs)
    if (u.name == type) return &u;
  return nullptr;
}

// to.m = from.m; for every member.
std::string Copy(const UnifiedStruct& u, const std::string& to, const std::string& from) {
  std::string out;
  for (const std::string& m : u.members) out += " " + to + "." + m + " = " + from + "." + m + ";";
  return out;
}

}  // namespace

std::string EntryWrapper(const EffectDescription& effect, const FunctionDecl& entry, const ShaderCall& call,
                         const std::string& name) {
  std::vector<const UnifiedStruct*> interfaces;  // in order of use, once each
  auto use = [&](const UnifiedStruct* u) {
    if (std::find(interfaces.begin(), interfaces.end(), u) == interfaces.end()) interfaces.push_back(u);
  };
  std::string params, args, before, after;
  size_t next = 0;
  for (const FunctionParam& p : entry.params) {
    if (!args.empty()) args += ", ";
    if (p.uniform && next < call.args.size()) {
      args += "(" + call.args[next++] + ")";
      continue;
    }
    const ParamShape shape = ShapeOf(p);
    const UnifiedStruct* u = shape.array ? nullptr : Unified(effect, shape.type);
    if (!params.empty()) params += ", ";
    args += p.name;
    if (!u) {
      params += p.text;
      continue;
    }
    use(u);
    const std::string outer = "prism_io_" + p.name;
    params += std::string(shape.in && shape.out ? "inout " : shape.out ? "out " : "") + "prism_io_" + u->name + " " +
              outer + shape.semantic;
    before += " " + u->name + " " + p.name + ";";
    if (shape.in) before += Copy(*u, p.name, outer);
    if (shape.out) after += Copy(*u, outer, p.name);
  }
  const UnifiedStruct* returned = Unified(effect, entry.returnType);
  if (returned) use(returned);
  if (call.args.empty() && interfaces.empty()) return {};

  std::string out = "\n";
  for (const UnifiedStruct* u : interfaces) out += "struct prism_io_" + u->name + " {" + u->body + "};\n";
  const std::string forward = entry.name + "(" + args + ")";
  if (returned) {
    out += "prism_io_" + returned->name + " " + name + "(" + params + ")" + entry.returnSemantic + " {" + before +
           " " + returned->name + " prism_result = " + forward + ";" + after + " prism_io_" + returned->name +
           " prism_out;" + Copy(*returned, "prism_out", "prism_result") + " return prism_out; }\n";
  } else if (entry.returnType == "void") {
    out += "void " + name + "(" + params + ")" + entry.returnSemantic + " {" + before + " " + forward + ";" + after +
           " }\n";
  } else {
    out += entry.returnType + " " + name + "(" + params + ")" + entry.returnSemantic + " {" + before + " " +
           entry.returnType + " prism_result = " + forward + ";" + after + " return prism_result; }\n";
  }
  return out;
}

}  // namespace prism::d3dx9
