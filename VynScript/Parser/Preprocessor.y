/* The preprocessor grammar of model files: inclusion, macros, path
   definitions, conditional text, class templates and documentation
   comments over the scanner's tokens. Bison builds the parser
   (PreprocessorGrammar.cpp in the build tree, never committed); every action
   is one call of APreprocessor.

   Where an action changes what the token source delivers next (an opened
   file, a new definition, newline skipping, argument substitution, a started
   replay), the rule is laid out so that Bison reduces it by default, before
   it asks for the next token. */

%code top {
#include "VynScript/Parser/AToken.h"
#include "VynScript/Parser/Preprocessor.h"
#include "VynScript/Parser/TokenCodes.h"

// The stack starts with 200 entries and doubles up to 10000; its blocks
// belong to the preprocessor, so a thrown message frees them too.
#define YYINITDEPTH 200
#define YYMAXDEPTH 10000
#define YYSTACK_ALLOC(bytes) pp.AllocateStack(bytes)
}

%define api.pure full
%define api.prefix {Vpp}
%parse-param {APreprocessor& pp}
%lex-param {APreprocessor& pp}

/* Every conflict is settled by the precedences below; any other one fails
   the build. There is no error recovery: the first syntax error is thrown. */
%expect 0

%union {
  AToken* token;
  int flag;
}

%code {
// The token request learns the state it is asked from (the skeleton's
// yystate), to emit the plain tokens of that state itself: see PlainTokensOf.
static const uint8_t* PlainTokensOf(int state);
static int VpplexIn(VPPSTYPE* value, APreprocessor& pp, int state) {
  return pp.Lex(value->token, PlainTokensOf(state));
}
#undef yylex
#define yylex(value, parser) VpplexIn(value, parser, yystate)
static void Vpperror(APreprocessor& pp, const char*) { pp.ReportSyntaxError(); }

// The token numbers below are the scanner's codes of TokenCodes.def.
static_assert(INTEGER == kTokInteger && FLOAT == kTokFloat && STRING == kTokString && IDENT == kTokIdentifier);
static_assert(STRINGIZE == kTokStringize && PASTE == kTokPaste && INCLUDE_BEGIN == kTokIncludeBegin);
static_assert(INCLUDE_END == kTokIncludeEnd && INCLUDE == kTokInclude && FILE_END == kTokEndOfInput);
static_assert(VAR == kTokVar && DEFAULT == kTokDefault && CLASS_KEYWORD == kTokClassKeyword);
static_assert(CLASS_TEMPLATE == kTokClassTemplate && LINE_COMMENT == kTokLineComment);
static_assert(BLOCK_COMMENT == kTokBlockComment && PREFIX_DOC_LINE == kTokPrefixDocLine);
static_assert(PREFIX_DOC_BLOCK == kTokPrefixDocBlock && POSTFIX_DOC_LINE == kTokPostfixDocLine);
static_assert(POSTFIX_DOC_BLOCK == kTokPostfixDocBlock && SCOPE_DOC_LINE == kTokScopeDocLine);
static_assert(SCOPE_DOC_BLOCK == kTokScopeDocBlock && PATH == kTokPath && UNDEF == kTokUndef);
static_assert(MISSING_PATH_NAME == kTokMissingPathName && PATH_NAME == kTokPathName && DEFINE == kTokDefine);
static_assert(IFDEF == kTokIfdef && IFNDEF == kTokIfndef && ELSE == kTokElse && ENDIF == kTokEndif);
static_assert(IF == kTokIf && IFPATHEXISTS == kTokIfPathExists && IFNPATHEXISTS == kTokIfNPathExists);
static_assert(TEMPLATE_NAME == kTokTemplateName && MACRO_NAME == kTokMacroName && ARGUMENT == kTokArgument);
static_assert(EQ == kTokEqual && NE == kTokNotEqual && LE == kTokLessEqual && GE == kTokGreaterEqual);
static_assert(TRUE_MARK == kTokTrueMark && FALSE_MARK == kTokFalseMark);
static_assert(MACRO_NOARGS == kTokMacroNoArgsMark && MACRO_ARGS == kTokMacroArgsMark);
}

%token <token> INTEGER 258 FLOAT 259 STRING 260 IDENT 261 STRINGIZE 262 PASTE 263
%token <token> INCLUDE_BEGIN 264 INCLUDE_END 265 INCLUDE 266 FILE_END 269
%token <token> VAR 271 DEFAULT 272 CLASS_KEYWORD 273 CLASS_TEMPLATE 274
%token <token> LINE_COMMENT 276 BLOCK_COMMENT 277
%token <token> PREFIX_DOC_LINE 278 PREFIX_DOC_BLOCK 279 POSTFIX_DOC_LINE 280 POSTFIX_DOC_BLOCK 281
%token <token> SCOPE_DOC_LINE 282 SCOPE_DOC_BLOCK 283
%token <token> PATH 284 UNDEF 285 MISSING_PATH_NAME 286 PATH_NAME 287 DEFINE 288
%token <token> IFDEF 289 IFNDEF 290 ELSE 291 ENDIF 292 IF 293 IFPATHEXISTS 294 IFNPATHEXISTS 295
%token <token> TEMPLATE_NAME 296 MACRO_NAME 297 ARGUMENT 298
%token <token> EQ 300 NE 301 LE 302 GE 303
%token <token> TRUE_MARK 304 FALSE_MARK 305 MACRO_NOARGS 306 MACRO_ARGS 307
%token <token> '\n' '=' '&' '|' '!' '.' ',' '+' '-' '*' '/' '(' ')' '[' ']' '^' '\'' '{' '}' ';' '<' '>'

/* What may follow a construct belongs to it rather than to the next one: an
   optional newline or postfix documentation comment after a ";", the newline
   after a documentation block comment or after a path name that ends a test,
   a "(" right after the name of a "#define", which opens its parameters, and
   a "+" after the value of a "#path", which continues it. */
%precedence TAKE_FOLLOWER
%precedence '\n' POSTFIX_DOC_LINE POSTFIX_DOC_BLOCK '(' '+'

%type <token> punctuation any_character semicolon open_brace path_name defined_name number term unary primary
%type <token> string string_operand instance_name plain_comment doc_comment scope_doc_token other_comment
%type <token> path_value postfix_doc skipped_token argument_character simple_character any_if define_end
%type <flag> condition logical operand logical_primary comparison comparison_operator

%start model

%%

model: statements virtual_end statements main_end ;

virtual_end: FILE_END { pp.CloseFile($1); } ;

main_end: FILE_END { pp.CloseMainFile($1); } ;

statements: %empty | statements statement ;

statement:
    '\n'
  | punctuation { pp.EmitCharacter($1); }
  | INTEGER { pp.EmitInteger($1); }
  | FLOAT { pp.EmitFloat($1); }
  | STRING { pp.Emit($1); }
  | IDENT { pp.Emit($1); }
  | VAR { pp.Emit($1); }
  | DEFAULT { pp.Emit($1); }
  | open_brace statements '}' { pp.EmitCharacter($3); }
  | INCLUDE STRING { pp.OpenInclude($2); } statements FILE_END { pp.CloseFile($5); }
  | INCLUDE_BEGIN statements INCLUDE_END
  | define
  | undef
  | path_directive
  | conditional
  | class_template
  | template_instance
  | macro_call
  | path_name { pp.EmitPathValue($1); }
  | documented
  | scope_doc
  | statement_end
  | postfix_doc { pp.ReportDocError(3, $1); }
  | plain_comment
  ;

punctuation: '=' | '&' | '.' | ',' | '+' | '-' | '*' | '/' | '(' | ')' | '[' | ']' | '^' | '\'' ;

/* Every single character a definition may hold. */
any_character: punctuation | '|' | '!' | '<' | '>' | '{' | '}' | ';' ;

open_brace: '{' { $$ = pp.EmitCharacter($1); } ;

semicolon: ';' { $$ = pp.EmitCharacter($1); } ;

path_name: PATH_NAME %prec TAKE_FOLLOWER | MISSING_PATH_NAME %prec TAKE_FOLLOWER ;

plain_comment: LINE_COMMENT | BLOCK_COMMENT ;

/* ---- Documentation comments ---- */

prefix_doc: prefix_doc_item | prefix_doc prefix_doc_item ;

prefix_doc_item:
    PREFIX_DOC_LINE { pp.AppendComment($1); }
  | PREFIX_DOC_BLOCK %prec TAKE_FOLLOWER { pp.AppendComment($1); }
  | PREFIX_DOC_BLOCK '\n' { pp.AppendComment($1); }
  ;

documented:
    prefix_doc IDENT { pp.EmitDocumented($2); }
  | prefix_doc VAR IDENT { pp.Emit($2); pp.EmitDocumented($3); }
  | prefix_doc '\n' { pp.ReportDocError(2, $2, 1); }
  | prefix_doc other_comment { pp.ReportDocError(2, $2); }
  ;

other_comment: plain_comment | postfix_doc | scope_doc_token ;

scope_doc_token: SCOPE_DOC_LINE | SCOPE_DOC_BLOCK ;

scope_doc:
    SCOPE_DOC_LINE { pp.AttachScopeDoc($1); }
  | SCOPE_DOC_BLOCK %prec TAKE_FOLLOWER { pp.AttachScopeDoc($1); }
  | SCOPE_DOC_BLOCK '\n' { pp.AttachScopeDoc($1); }
  ;

statement_end:
    semicolon %prec TAKE_FOLLOWER
  | semicolon '\n' %prec TAKE_FOLLOWER
  | semicolon postfix_docs %prec TAKE_FOLLOWER { pp.AttachPostfixDoc($1); }
  | semicolon '\n' postfix_docs %prec TAKE_FOLLOWER { pp.AttachPostfixDoc($1); }
  ;

postfix_docs: postfix_doc | postfix_docs postfix_doc ;

postfix_doc:
    POSTFIX_DOC_LINE { pp.AppendComment($1); $$ = $1; }
  | POSTFIX_DOC_BLOCK { pp.AppendComment($1); $$ = $1; }
  ;

/* ---- #define and #undef ---- */

define:
    define_keyword defined_name { pp.Emit($2); pp.AddDefine(); } macro_parameters define_capture define_body define_end
        { pp.EndDefine(); }
  ;

define_keyword: DEFINE { pp.PushDiscard(); } ;

/* Names that are taken already reach the redefinition message. */
defined_name: IDENT | MACRO_NAME | TEMPLATE_NAME | PATH_NAME | MISSING_PATH_NAME ;

macro_parameters: %empty %prec TAKE_FOLLOWER | '(' macro_parameter_list ')' ;

macro_parameter_list: macro_parameter | macro_parameter_list ',' macro_parameter ;

macro_parameter:
    IDENT { pp.AddMacroParameter($1); }
  | MACRO_NAME { pp.AddMacroParameter($1); }
  | TEMPLATE_NAME { pp.AddMacroParameter($1); }
  | path_name { pp.ReportPathParameter($1); }
  ;

define_capture: %empty { pp.CaptureDefineBody(); } ;

define_body: %empty | define_body define_item ;

define_item:
    any_character { pp.EmitCharacter($1); }
  | INTEGER { pp.EmitInteger($1); }
  | FLOAT { pp.EmitFloat($1); }
  | STRING { pp.Emit($1); }
  | IDENT { pp.Emit($1); }
  | MACRO_NAME { pp.Emit($1); }
  | TEMPLATE_NAME { pp.Emit($1); }
  | VAR { pp.Emit($1); }
  | DEFAULT { pp.Emit($1); }
  | EQ { pp.Emit($1); }
  | NE { pp.Emit($1); }
  | LE { pp.Emit($1); }
  | GE { pp.Emit($1); }
  | STRINGIZE { pp.Emit($1); }
  | PASTE { pp.Emit($1); }
  | path_name { pp.EmitPathValue($1); }
  | plain_comment
  | doc_comment { pp.ReportDocError(4, $1); }
  ;

doc_comment: PREFIX_DOC_LINE | PREFIX_DOC_BLOCK | POSTFIX_DOC_LINE | POSTFIX_DOC_BLOCK | scope_doc_token ;

define_end: '\n' | FILE_END ;

undef:
    UNDEF MACRO_NAME { pp.Undefine($2); } define_end
  | UNDEF IDENT { pp.Undefine($2); }
  | UNDEF path_name { pp.Undefine($2); }
  ;

/* ---- #path ---- */

path_directive: path_keyword defined_name { pp.Emit($2); pp.AddPath(); } path_value { pp.EndPath($4); } ;

path_value: string %prec TAKE_FOLLOWER ;

path_keyword: PATH { pp.PushDiscard(); } ;

/* ---- Macro invocations ---- */

macro_call: macro_start macro_tail ;

macro_start: MACRO_NAME { pp.StartMacro($1); } ;

macro_tail:
    MACRO_NOARGS
  | MACRO_ARGS arguments_open macro_arguments ')' { pp.EndMacroCall(); }
  ;

arguments_open: '(' { pp.OpenArguments(); } ;

macro_arguments: macro_argument | macro_arguments ',' macro_argument ;

macro_argument: argument_begin argument_items { pp.EndArgument(); } ;

argument_begin: %empty { pp.BeginArgument(); } ;

/* An argument holds one item at least: EndArgument refuses an empty one as
   the unexpected token that ends it, as a syntax error would. The list starts
   empty so that every item, the first one too, is read in the same state
   (see the plain tokens below). */
argument_items: %empty | argument_items argument_item ;

argument_item:
    argument_open argument_item ')' { pp.EmitCharacter($3); }
  | argument_character { pp.EmitCharacter($1); }
  | IDENT { pp.Emit($1); }
  | MACRO_NAME { pp.Emit($1); }
  | TEMPLATE_NAME { pp.Emit($1); }
  | STRING { pp.Emit($1); }
  | INTEGER { pp.EmitInteger($1); }
  | FLOAT { pp.EmitFloat($1); }
  | path_name { pp.EmitPathValue($1); }
  ;

argument_open: '(' { pp.EmitCharacter($1); } ;

argument_character: '=' | '&' | '.' | '+' | '-' | '*' | '/' | '[' | ']' | '{' | '}' | '^' | '\'' ;

/* ---- Conditional text ---- */

conditional:
    true_head statements ENDIF
  | true_head statements ELSE skipped ENDIF
  | false_head skipped ENDIF
  | false_head skipped ELSE statements ENDIF
  ;

true_head:
    IFDEF MACRO_NAME '\n'
  | IFDEF path_name '\n'
  | IFNDEF IDENT '\n'
  | path_test PATH_NAME '\n' { pp.PopCapture(); }
  | npath_test MISSING_PATH_NAME '\n' { pp.PopCapture(); }
  | if_condition '\n' TRUE_MARK
  ;

false_head:
    IFDEF IDENT '\n'
  | IFNDEF MACRO_NAME '\n'
  | IFNDEF path_name '\n'
  | path_test MISSING_PATH_NAME '\n' { pp.PopCapture(); }
  | npath_test PATH_NAME '\n' { pp.PopCapture(); }
  | if_condition '\n' FALSE_MARK
  ;

if_condition:
    if_keyword condition { pp.EndCondition($2); }
  | path_test string { pp.EndPathCondition($2, true); }
  | npath_test string { pp.EndPathCondition($2, false); }
  ;

if_keyword: IF { pp.PushDiscard(); } ;

path_test: IFPATHEXISTS { pp.PushDiscard(); } ;

npath_test: IFNPATHEXISTS { pp.PushDiscard(); } ;

skipped: %empty | skipped skipped_item ;

skipped_item:
    skipped_token
  | any_if skipped ENDIF
  | any_if skipped ELSE skipped ENDIF
  | INCLUDE_BEGIN skipped INCLUDE_END
  ;

any_if: IF | IFDEF | IFNDEF | IFPATHEXISTS | IFNPATHEXISTS ;

skipped_token:
    '\n' | any_character | INTEGER | FLOAT | STRING | IDENT | STRINGIZE | PASTE | INCLUDE | VAR | DEFAULT
  | CLASS_KEYWORD | CLASS_TEMPLATE | plain_comment | doc_comment | PATH | UNDEF | path_name | DEFINE
  | TEMPLATE_NAME | MACRO_NAME | ARGUMENT | EQ | NE | LE | GE
  ;

/* ---- Expressions ----
   Numbers and strings; an integer or float result is told by its token's
   code. A macro invocation supplies the operand that follows it. */

condition: number { $$ = pp.Truth($1); } | logical ;

/* A condition that is not a bare number, so "(1)" stays a number. */
logical:
    logical_primary
  | operand '&' condition { $$ = $1 && $3; }
  | operand '|' condition { $$ = $1 || $3; }
  | '!' condition { $$ = !$2; }
  ;

operand: number { $$ = pp.Truth($1); } | logical_primary ;

logical_primary: comparison | '(' logical ')' { $$ = $2; } ;

comparison:
    number comparison_operator number { $$ = pp.Compare($2, $1, $3); }
  | string EQ string { $$ = pp.CompareTexts(EQ, $1, $3); }
  | string NE string { $$ = pp.CompareTexts(NE, $1, $3); }
  ;

comparison_operator: EQ { $$ = EQ; } | NE { $$ = NE; } | LE { $$ = LE; } | GE { $$ = GE; }
  | '<' { $$ = '<'; } | '>' { $$ = '>'; } ;

number:
    term
  | number '+' term { $$ = pp.Arithmetic('+', $1, $3); }
  | number '-' term { $$ = pp.Arithmetic('-', $1, $3); }
  ;

term:
    unary
  | term '*' unary { $$ = pp.Arithmetic('*', $1, $3); }
  | term '/' unary { $$ = pp.Arithmetic('/', $1, $3); }
  ;

unary:
    primary
  | '+' unary { $$ = $2; }
  | '-' unary { $$ = pp.Negate($2); }
  | macro_call unary { $$ = $2; }
  ;

primary:
    INTEGER { $$ = pp.EmitInteger($1); }
  | FLOAT { $$ = pp.EmitFloat($1); }
  | '(' number ')' { $$ = $2; }
  ;

string: string_operand | string '+' string_operand { $$ = pp.Concatenate($1, $3); } ;

string_operand:
    STRING { $$ = pp.Emit($1); }
  | path_name %prec TAKE_FOLLOWER { $$ = pp.EmitPathValue($1); }
  | '(' string ')' { $$ = $2; }
  | macro_call string_operand { $$ = $2; }
  ;

/* ---- Class templates ---- */

class_template:
    template_keyword defined_name { pp.Emit($2); pp.AddTemplate(); } template_parameters comments template_body_open
      template_body close_brace statement_end { pp.EndTemplate(); }
  ;

template_keyword:
    CLASS_TEMPLATE { pp.OpenTemplate($1, false); }
  | prefix_doc CLASS_TEMPLATE { pp.OpenTemplate($2, true); }
  ;

template_parameters: %empty | '(' template_parameter_list ')' ;

template_parameter_list: template_parameter_item | template_parameter_list ',' template_parameter_item ;

template_parameter_item: comments template_parameter comments ;

template_parameter:
    IDENT { pp.AddTemplateParameter(nullptr, $1); } parameter_default
  | IDENT '&' IDENT { pp.AddTemplateParameter($1, $3); } reference_default
  | path_name { pp.ReportPathParameter($1); }
  ;

parameter_default: %empty | '=' { pp.CaptureParameterDefault(); } default_value { pp.PopCapture(); } ;

reference_default: %empty | '=' { pp.CaptureParameterDefault(); } dotted_value { pp.PopCapture(); } ;

/* Stored unevaluated, in the order written. */
default_value: default_term | default_value default_operator default_term ;

default_operator:
    '+' { pp.EmitCharacter($1); }
  | '-' { pp.EmitCharacter($1); }
  | '*' { pp.EmitCharacter($1); }
  | '/' { pp.EmitCharacter($1); }
  ;

default_term:
    INTEGER { pp.EmitInteger($1); }
  | FLOAT { pp.EmitFloat($1); }
  | STRING { pp.Emit($1); }
  | dotted_value
  | default_open default_value ')' { pp.EmitCharacter($3); }
  | default_sign default_term
  ;

default_open: '(' { pp.EmitCharacter($1); } ;

default_sign: '+' { pp.EmitCharacter($1); } | '-' { pp.EmitCharacter($1); } ;

dotted_value: dotted_name | dots dotted_name ;

dotted_name: dotted_part | dotted_name dot dotted_part ;

dotted_part: IDENT { pp.Emit($1); } ;

dots: dot | dots dot ;

dot: '.' { pp.EmitCharacter($1); } ;

comments: %empty | comments plain_comment ;

template_body_open: '{' { pp.OpenTemplateBody($1); } ;

close_brace: '}' { pp.EmitCharacter($1); } ;

template_body: %empty | template_body template_item ;

template_item:
    punctuation { pp.EmitCharacter($1); }
  | INTEGER { pp.EmitInteger($1); }
  | FLOAT { pp.EmitFloat($1); }
  | STRING { pp.Emit($1); }
  | IDENT { pp.Emit($1); }
  | MACRO_NAME { pp.Emit($1); }
  | TEMPLATE_NAME { pp.Emit($1); }
  | VAR { pp.Emit($1); }
  | DEFAULT { pp.Emit($1); }
  | STRINGIZE { pp.Emit($1); }
  | PASTE { pp.Emit($1); }
  | open_brace template_body close_brace
  | statement_end
  | template_documented
  | scope_doc
  | conditional_line
  | '\n'
  | plain_comment
  | INCLUDE STRING { pp.OpenInclude($2); } template_body FILE_END { pp.CloseFile($5); }
  | path_directive
  | postfix_doc { pp.ReportDocError(3, $1); }
  ;

template_documented:
    prefix_doc IDENT { pp.EmitDocumented($2); }
  | prefix_doc VAR IDENT { pp.Emit($2); pp.EmitDocumented($3); }
  | prefix_doc TEMPLATE_NAME { pp.EmitDocumented($2); }
  | prefix_doc '\n' { pp.ReportDocError(2, $2, 1); }
  | prefix_doc other_comment { pp.ReportDocError(2, $2); }
  ;

/* Stored as tokens, newline included; they take effect at each replay. */
conditional_line:
    conditional_keyword line_identifier line_end
  | ELSE { pp.Emit($1); }
  | ENDIF { pp.Emit($1); }
  | line_if simple_condition line_end
  ;

conditional_keyword:
    IFDEF { pp.Emit($1); }
  | IFNDEF { pp.Emit($1); }
  | IFPATHEXISTS { pp.Emit($1); }
  | IFNPATHEXISTS { pp.Emit($1); }
  ;

line_identifier: IDENT { pp.Emit($1); } ;

line_if: IF { pp.Emit($1); } ;

line_end: '\n' { pp.EmitCharacter($1); } ;

simple_condition: simple_item | simple_condition simple_item ;

simple_item:
    IDENT { pp.Emit($1); }
  | INTEGER { pp.EmitInteger($1); }
  | FLOAT { pp.EmitFloat($1); }
  | STRING { pp.Emit($1); }
  | EQ { pp.Emit($1); }
  | NE { pp.Emit($1); }
  | LE { pp.Emit($1); }
  | GE { pp.Emit($1); }
  | simple_character { pp.EmitCharacter($1); }
  ;

simple_character: '(' | ')' | '-' | '&' | '|' | '<' | '>' | '+' | '*' | '/' ;

/* ---- Template instances ---- */

template_instance:
    instance_keyword instance_name instance_arguments '=' { pp.StartInstance(); } statements '}' ';'
        { pp.EndInstance($7, $8, $2); }
  ;

instance_keyword:
    TEMPLATE_NAME { pp.OpenInstance($1, false); }
  | prefix_doc TEMPLATE_NAME { pp.OpenInstance($2, true); }
  ;

instance_name: IDENT { pp.SetInstanceName($1); $$ = $1; } ;

instance_arguments: %empty | instance_open instance_argument_list ')' ;

/* Argument names are read with substitution off: inside a replay they name
   the inner template's parameters, not the outer one's. */
instance_open: '(' { pp.SetArgumentSubstitution(false); } ;

instance_argument_list: instance_argument | instance_argument_list instance_comma instance_argument ;

instance_comma: ',' { pp.SetArgumentSubstitution(false); } ;

instance_argument:
    comments IDENT { pp.SetArgumentSubstitution(true); } '=' { pp.SetInstanceArgument($2); } argument_value
      { pp.PopCapture(); } comments
  ;

argument_value:
    number { pp.KeepArgumentResult($1); }
  | string { pp.KeepArgumentResult($1); }
  | instance_dotted
  ;

instance_dotted: dotted_value | macro_call instance_dotted ;

%%

/* ---- Plain tokens ----
   In a state where statements (or macro arguments, or a class template's
   body) are read, most tokens are shifted, reduced to an item whose action
   only emits or drops them, and reduced into the list again: the automaton
   comes back to the state it read them in. The token request does those
   actions itself and reads on, so the automaton sees directives, braces,
   semicolons, names of definitions and documentation only.

   Which tokens do so is read from the automaton's own tables, by following
   each candidate through them; a rule whose shape changes simply stops
   qualifying. An action changed on one of these rules must be changed in
   PlainPaths as well. */

#include <array>
#include <deque>
#include <string_view>
#include <vector>

namespace {

// A candidate: the reductions the token takes, in order, ending with the list
// the state was reached by, and what the token request does instead.
struct APlainPath {
  int code;
  APlainToken kind;
  std::array<int, 3> symbols;
  int count;
};

constexpr int kStatements = YYSYMBOL_statements;
constexpr int kStatement = YYSYMBOL_statement;
constexpr int kArguments = YYSYMBOL_argument_items;
constexpr int kArgument = YYSYMBOL_argument_item;
constexpr int kBody = YYSYMBOL_template_body;
constexpr int kBodyItem = YYSYMBOL_template_item;

std::vector<APlainPath> PlainPaths() {
  std::vector<APlainPath> paths;
  const auto add = [&paths](int code, APlainToken kind, std::initializer_list<int> symbols) {
    APlainPath path{code, kind, {}, 0};
    for (int symbol : symbols) path.symbols[static_cast<size_t>(path.count++)] = symbol;
    paths.push_back(path);
  };
  // statement, template_item and argument_item of a single token.
  for (const auto& [list, item] : {std::pair{kStatements, kStatement}, std::pair{kBody, kBodyItem},
                                   std::pair{kArguments, kArgument}}) {
    add(IDENT, kPlainEmit, {item, list});
    add(STRING, kPlainEmit, {item, list});
    add(INTEGER, kPlainInteger, {item, list});
    add(FLOAT, kPlainFloat, {item, list});
    if (list == kArguments) continue;
    add(VAR, kPlainEmit, {item, list});
    add(DEFAULT, kPlainEmit, {item, list});
    add('\n', kPlainDrop, {item, list});
    add(LINE_COMMENT, kPlainDrop, {YYSYMBOL_plain_comment, item, list});
    add(BLOCK_COMMENT, kPlainDrop, {YYSYMBOL_plain_comment, item, list});
  }
  for (const char c : std::string_view("=&.,+-*/()[]^'")) {
    add(c, kPlainCharacter, {YYSYMBOL_punctuation, kStatement, kStatements});
    add(c, kPlainCharacter, {YYSYMBOL_punctuation, kBodyItem, kBody});
  }
  for (const char c : std::string_view("=&.+-*/[]{}^'"))
    add(c, kPlainCharacter, {YYSYMBOL_argument_character, kArgument, kArguments});
  return paths;
}

int GotoState(int state, int symbol) {
  const int lhs = symbol - YYNTOKENS;
  const int i = yypgoto[lhs] + state;
  return 0 <= i && i <= YYLAST && yycheck[i] == state ? yytable[i] : yydefgoto[lhs];
}

// Whether the token, read in the state, is shifted and then reduced without
// another token exactly along the path, the last reduction taking the state
// itself, which was reached by the path's list: the automaton is back where
// it read the token.
bool FollowsPath(int state, const APlainPath& path) {
  int n = yypact[state];
  if (yypact_value_is_default(n) || YY_ACCESSING_SYMBOL(state) != path.symbols[static_cast<size_t>(path.count - 1)])
    return false;
  const int token = YYTRANSLATE(path.code);
  n += token;
  if (n < 0 || YYLAST < n || yycheck[n] != token || yytable[n] <= 0) return false;
  std::vector<int> stack{state, yytable[n]};
  for (int step = 0; step < path.count; ++step) {
    const int top = stack.back();
    const int rule = yydefact[top];
    const int symbol = path.symbols[static_cast<size_t>(step)];
    if (!yypact_value_is_default(yypact[top]) || rule == 0 || yyr1[rule] != symbol) return false;
    const auto length = static_cast<size_t>(yyr2[rule]);
    if (length > stack.size()) return false;
    stack.resize(stack.size() - length);
    if (stack.empty()) return step == path.count - 1;
    stack.push_back(GotoState(stack.back(), symbol));
  }
  return false;
}

// Per state the table of its plain tokens, or none; states share equal tables.
class APlainTokenTables {
 public:
  APlainTokenTables() {
    const std::vector<APlainPath> paths = PlainPaths();
    for (int state = 0; state < YYNSTATES; ++state) {
      Table table{};
      bool any = false;
      for (const APlainPath& path : paths)
        if (table[static_cast<size_t>(path.code)] == kPlainNone && FollowsPath(state, path)) {
          table[static_cast<size_t>(path.code)] = path.kind;
          any = true;
        }
      if (any) stateTables_[static_cast<size_t>(state)] = Share(table);
    }
  }

  const uint8_t* Get(int state) const { return stateTables_[static_cast<size_t>(state)]; }

 private:
  using Table = std::array<uint8_t, kPlainTokenCodes>;

  const uint8_t* Share(const Table& table) {
    for (const Table& t : tables_)
      if (t == table) return t.data();
    return tables_.emplace_back(table).data();
  }

  std::deque<Table> tables_;
  std::array<const uint8_t*, YYNSTATES> stateTables_{};
};

}  // namespace

static const uint8_t* PlainTokensOf(int state) {
  static const APlainTokenTables tables;
  return tables.Get(state);
}
