/* The VynScript grammar: the preprocessed token list of one load becomes the
   tree of name scopes with their declaration records and the expression
   tree of every assignment. Bison builds the parser (VynScriptGrammarParser.cpp
   in the build tree, never committed); every action is one call of
   AVynScriptGrammar.

   Every semantic value is a token. An expression's value is the token whose
   value slot holds its node.

   After an "=" that may open a member block or start an expression the
   parser reads ahead (block-start or expr-start) and then rewinds to the "="
   in block_probe or expr_probe. Both end on a terminal, so Bison reduces them
   without a look-ahead, and the rewound tokens are read again.

   The mid-rule actions are written in place: Bison numbers each one just
   before the rule that holds it, which keeps the rule numbers of the language
   description. */

%code top {
#include "VynScript/Parser/AToken.h"
#include "VynScript/Parser/VynScriptGrammar.h"
#include "VynScript/Parser/TokenCodes.h"

// The stack starts with 200 entries and doubles up to 10000; its blocks
// belong to the grammar object, so a thrown message frees them too.
#define YYINITDEPTH 200
#define YYMAXDEPTH 10000
#define YYSTACK_ALLOC(bytes) g.AllocateStack(bytes)
}

%define api.pure full
%define api.prefix {Vsg}
%define api.value.type {AToken*}
%parse-param {AVynScriptGrammar& g}
%lex-param {AVynScriptGrammar& g}

/* No conflicts: the operator precedences below settle every choice inside
   expressions. There is no error recovery: the first syntax error is thrown. */
%expect 0

%code {
static int Vsglex(VSGSTYPE* value, AVynScriptGrammar& g) { return g.Lex(*value); }
static void Vsgerror(AVynScriptGrammar& g, const char*) { g.ReportSyntaxError(); }

// The token numbers below are the scanner's codes of TokenCodes.def.
static_assert(INT == kTokInteger && FLOAT == kTokFloat && STRING == kTokString && IDENT == kTokIdentifier);
static_assert(INCLUDE_BEGIN == kTokIncludeBegin && INCLUDE_END == kTokIncludeEnd && END == kTokEndOfInput);
static_assert(VAR == kTokVar && DEFAULT == kTokDefault && TEMPLATE_FOLDER == kTokClassKeyword);
static_assert(CLASS_TEMPLATE == kTokClassTemplate);
}

%token INT 258 FLOAT 259 STRING 260 IDENT 261
%token UNUSED_262 262 UNUSED_263 263
%token INCLUDE_BEGIN 264 INCLUDE_END 265
%token UNUSED_266 266 UNUSED_267 267 UNUSED_268 268
%token END 269
%token UNUSED_270 270
%token VAR 271 DEFAULT 272 TEMPLATE_FOLDER 273 CLASS_TEMPLATE 274
%token '-' '+' '*' '/' '^' '=' '{' '}' ';' '&' '<' ',' ')' '(' '\'' '.' '[' ']'

%left '+' '-'
%left '*' '/'
%precedence UMINUS
%right '^'
%precedence '\'' '['

%start script

%%

script: { g.BeginScript(); } global_items_opt END { g.EndScript($3); } ;

global_items_opt: %empty | global_items ;

global_items: global_item | global_items global_item ;

global_item:
    main_block
  | CLASS_TEMPLATE
  | INCLUDE_BEGIN global_items_opt INCLUDE_END
  ;

main_block:
    IDENT { g.CheckMain($1); } '=' '{' { g.OpenMain($1, $3); } members_opt '}' ';' { g.CloseMain($1, $8); }
  ;

members_opt: %empty | members ;

members: member | members member ;

member: statement | INCLUDE_BEGIN members_opt INCLUDE_END ;

statement:
    TEMPLATE_FOLDER IDENT equals { g.OpenTemplateInstance($1, $2, $3); } '{' members_opt '}' ';'
        { $$ = g.CloseTemplateInstance($2, $8); }
  | id_path equals block_probe { g.ReopenFolder($1, $2); } '{' members_opt '}' ';'
        { $$ = g.CloseReopenedFolder($1, $8); }
  | IDENT IDENT equals block_probe { g.DeclareFolder(nullptr, $1, $2, $3); } '{' members_opt '}' ';'
        { $$ = g.CloseFolder($2, $9); }
  | VAR IDENT IDENT equals block_probe { g.DeclareFolder($1, $2, $3, $4); } '{' members_opt '}' ';'
        { $$ = g.CloseFolder($3, $10); }
  | id_path equals expr_probe { g.PrepareAssignment(nullptr, $1, $2); } expr ';'
        { $$ = g.FinishAssignment($1, $2, $5, $6); }
  | id_path equals DEFAULT ';'
        { g.PrepareAssignment(nullptr, $1, $2); g.FinishDefault($1, $4, $3); }
  | IDENT IDENT equals expr_probe { g.DeclareValue(nullptr, $1, $2, $3); } expr ';'
        { $$ = g.FinishAssignment($2, $3, $6, $7); }
  | IDENT IDENT equals DEFAULT ';' { g.RejectDefault(nullptr, $2, $4); }
  | VAR IDENT IDENT ';'
        { g.DeclareValue($1, $2, $3, nullptr); g.FinishDefault($3, $4, nullptr); }
  | VAR IDENT IDENT equals expr_probe { g.DeclareValue($1, $2, $3, $4); } expr ';'
        { $$ = g.FinishAssignment($3, $4, $7, $8); }
  | VAR IDENT IDENT equals DEFAULT ';' { g.RejectDefault($1, $3, $5); }
  | VAR IDENT ';'
        { g.BindVarName($2); g.PrepareAssignment($1, $2, nullptr); g.FinishDefault($2, $3, nullptr); }
  | VAR IDENT equals expr_probe { g.BindVarName($2); g.PrepareAssignment($1, $2, $3); } expr ';'
        { $$ = g.FinishAssignment($2, $3, $6, $7); }
  | VAR IDENT equals DEFAULT ';'
        { g.BindVarName($2); g.PrepareAssignment($1, $2, $3); g.FinishDefault($2, $5, $4); }
  | IDENT '&' IDENT '=' { g.DeclareReference($1, $3, $4); } path ';' { g.SetReferenceTarget($3, $7); }
  | IDENT '<' { g.ReportUnexpected($2); }
  | CLASS_TEMPLATE { g.ReportClassTemplateInMain($1); }
  ;

equals: '=' { g.SetRewindPoint($1); } ;

expr:
    id_ref
  | index
  | int_literal
  | float_literal
  | string_literal
  | vector
  | call
  | operation
  | address_of
  ;

int_literal: INT { $$ = g.IntLiteral($1); } ;

float_literal: FLOAT { $$ = g.FloatLiteral($1); } ;

string_literal: STRING { $$ = g.StringLiteral($1); } ;

address_of: '&' path { $$ = g.AddressOf($1, $2); } ;

vector: vector_head '}' ;

vector_head:
    '{' expr { $$ = g.NewVector($1, $2); }
  | vector_head ',' expr { $$ = g.AppendElement($1, $3); }
  ;

call:
    call_head ')'
  | path '(' ')' { $$ = g.NewCall($1); }
  ;

call_head:
    path '(' { g.NewCall($1); } expr { $$ = g.AppendArgument($1, $4); }
  | call_head ',' expr { $$ = g.AppendArgument($1, $3); }
  ;

operation:
    '(' expr ')' { $$ = $2; }
  | '-' expr %prec UMINUS { $$ = g.Negate($1, $2); }
  | expr '\'' { $$ = g.Transpose($2, $1); }
  | expr '+' expr { $$ = g.Binary(0, $2, $1, $3); }
  | expr '-' expr { $$ = g.Binary(1, $2, $1, $3); }
  | expr '*' expr { $$ = g.Binary(2, $2, $1, $3); }
  | expr '/' expr { $$ = g.Binary(3, $2, $1, $3); }
  | expr '^' expr { $$ = g.Binary(4, $2, $1, $3); }
  ;

path:
    id_path
  | '.' { g.UpOneLevel($1); } up_path { g.CheckRelativePath(); $$ = $1; }
  ;

up_path:
    name_path
  | '.' { g.UpOneMoreLevel($1); } up_path
  ;

id_path:
    IDENT { g.FirstComponent($1, false); } '.' name_path { $$ = $4; }
  | IDENT { g.FirstComponent($1, true); }
  ;

name_path:
    IDENT { g.NextComponent($1, false); } '.' name_path { $$ = $4; }
  | IDENT { g.NextComponent($1, true); }
  ;

id_ref: path { $$ = g.IdReference($1); } ;

index_arg: int_literal | id_ref | index | call | operation ;

index: expr '[' index_arg ']' { $$ = g.Index($1, $2, $3); } ;

block_probe: block_start { g.Rewind(); } ;

expr_probe: expr_start { g.Rewind(); } ;

expr_start:
    IDENT | INT | FLOAT | STRING | '-' | '(' | '.' | '&'
  | '{' INT | '{' FLOAT | '{' STRING | '{' '&' | '{' '-' | '{' '(' | '{' '{'
  | '{' probe_path ',' | '{' probe_path '[' | '{' probe_path '}' | '{' probe_path '('
  | '{' probe_path '+' | '{' probe_path '-' | '{' probe_path '*' | '{' probe_path '/'
  | '{' probe_path '^' | '{' probe_path '\''
  ;

block_start:
    '{' IDENT IDENT '='
  | '{' TEMPLATE_FOLDER
  | '{' VAR
  | '{' IDENT '&' IDENT '='
  | '{' probe_name '='
  | '{' '}'
  | '{' INCLUDE_BEGIN
  ;

probe_path: probe_name | '.' probe_path ;

probe_name: IDENT '.' probe_name | IDENT ;

%%

// The shape of the language: 131 productions besides Bison's start rule, 39
// terminals (with Bison's end, error and undefined symbols and the level of
// the prefix minus) and 50 nonterminals besides Bison's start symbol.
static_assert(YYNRULES == 132 && YYNTOKENS == 39 && YYNNTS == 51);

int AVynScriptGrammar::RunGenerated() { return Vsgparse(*this); }
