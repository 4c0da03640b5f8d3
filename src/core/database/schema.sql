-- The shop database. Text columns compare without regard to letter case; quantities,
-- prices and amounts are REAL; dates are text 'yyyy-MM-dd HH:mm:ss' (a server keeps them as timestamps).

-- Navigation and rights
create table modules (
  moduleid   integer primary key,
  modulename text collate nocase,
  imageindex integer
);
create table menus (
  moduleid   integer,
  menuid     integer primary key,
  menuname   text collate nocase,
  classname  text collate nocase,
  showtype   text collate nocase,
  imageindex integer,
  menutype   text collate nocase,
  flag       integer default 0
);
create index ix_menus_module on menus(moduleid, menuid);
create table menus2 (
  menuid   integer not null,
  funcid   integer not null,
  funcname text collate nocase,
  funccode text collate nocase,
  hotkey   text collate nocase,
  flag     integer default 0,
  primary key (menuid, funcid)
);
create table rolelist (
  operno text collate nocase not null,
  menuid integer not null,
  primary key (operno, menuid)
);
create table rolelist2 (
  operno text collate nocase not null,
  menuid integer not null,
  funcid integer not null,
  primary key (operno, menuid, funcid)
);
create table operator (
  operno   text collate nocase primary key,
  opername text collate nocase,
  pwd      text
);

-- Parameters, code rules and document numbering
create table params (
  pcode  text collate nocase primary key,
  pvalue text
);
create table codes (
  codeno  text collate nocase primary key,
  maxstep integer,
  len1 integer, len2 integer, len3 integer, len4 integer, len5 integer, len6 integer
);
-- One numbering row per document type; rows 'ID' and 'HELD' count the ids of documents
-- (djm, djm2) and of held sales (djm3) in maxno.
create table djparams (
  djtype text collate nocase primary key,
  prefix text,
  len    integer,
  maxno  integer
);

-- Master data
-- gid is the goods row's own number: the search index refers to it, and unlike a hidden
-- rowid it keeps its value through VACUUM and restore.
create table goods (
  gid     integer primary key,
  spno    text collate nocase unique,
  spname  text collate nocase,
  spmodal text collate nocase,
  spdw    text collate nocase,
  hlpcode text collate nocase,
  barcode text collate nocase,
  typeno  text collate nocase,
  brandno text collate nocase,
  inprice real,
  xsprice real,
  lsprice real,
  vipprice real,
  score   real,
  mm      text collate nocase,
  cbsl    real,
  cbje    real,
  qcsl    real,
  qcje    real
);
create index ix_goods_barcode on goods(barcode);
create index ix_goods_hlpcode on goods(hlpcode);
create index ix_goods_type on goods(typeno);
create index ix_goods_brand on goods(brandno);
create index ix_goods_name on goods(spname, spmodal);

-- Search index for the goods look-up: any three characters of code, name, model, bar code or
-- help code find their goods at once. Kept by the triggers; one trigger per line.
create virtual table goods_fts using fts5(spno, spname, spmodal, barcode, hlpcode, content='goods', content_rowid='gid', tokenize='trigram');
create trigger goods_fts_ai after insert on goods begin insert into goods_fts(rowid, spno, spname, spmodal, barcode, hlpcode) values (new.gid, new.spno, new.spname, new.spmodal, new.barcode, new.hlpcode); end;
create trigger goods_fts_ad after delete on goods begin insert into goods_fts(goods_fts, rowid, spno, spname, spmodal, barcode, hlpcode) values ('delete', old.gid, old.spno, old.spname, old.spmodal, old.barcode, old.hlpcode); end;
create trigger goods_fts_au after update of gid, spno, spname, spmodal, barcode, hlpcode on goods begin insert into goods_fts(goods_fts, rowid, spno, spname, spmodal, barcode, hlpcode) values ('delete', old.gid, old.spno, old.spname, old.spmodal, old.barcode, old.hlpcode); insert into goods_fts(rowid, spno, spname, spmodal, barcode, hlpcode) values (new.gid, new.spno, new.spname, new.spmodal, new.barcode, new.hlpcode); end;

create table goodstype (
  typeno   text collate nocase primary key,
  typename text collate nocase
);
create table brand (
  brandno   text collate nocase primary key,
  brandname text collate nocase
);
create table seller (
  sellerno   text collate nocase primary key,
  sellername text collate nocase,
  hlpcode    text collate nocase,
  typeno     text collate nocase,
  addr       text collate nocase,
  phone      text collate nocase,
  psn        text collate nocase,
  postno     text collate nocase,
  bank       text collate nocase,
  accno      text collate nocase,
  taxno      text collate nocase,
  mm         text collate nocase,
  qcje       real
);
create index ix_seller_type on seller(typeno);
create index ix_seller_name on seller(sellername);
create table sellertype (
  typeno   text collate nocase primary key,
  typename text collate nocase
);
create table member (
  membercode text collate nocase primary key,
  membername text collate nocase,
  typeno     text collate nocase,
  sex        text collate nocase,
  phone      text collate nocase,
  addr       text collate nocase,
  email      text collate nocase,
  sfz        text collate nocase,
  birthday   text,
  createdate text,
  overdate   text,
  qcscore    real,
  hjscore    real,
  hjje       real,
  state      text collate nocase,
  mm         text collate nocase
);
create index ix_member_type on member(typeno);
create index ix_member_name on member(membername);
create table membertype (
  typeno   text collate nocase primary key,
  typename text collate nocase,
  zkd      real,
  zktype   text collate nocase,
  jfrate   real,
  jftype   text collate nocase
);
create table memberadjust (
  pid        integer primary key autoincrement,
  addate     text,
  ad_psn     text collate nocase,
  membercode text collate nocase,
  adscore    real,
  admm       text collate nocase
);
create index ix_memberadjust_member on memberadjust(membercode, addate);
create table sktype (
  skno     text collate nocase primary key,
  skname   text collate nocase,
  hotkey   text collate nocase,
  shift    text collate nocase,
  xh       integer,
  btnflag  text collate nocase,
  stopflag text collate nocase,
  jfflag   text collate nocase,
  zlflag   text collate nocase,
  sysflag  text collate nocase,
  score    real
);

-- Documents: live, voided (2) and held (3)
create table djm (
  pid        integer primary key,
  djtype     text collate nocase,
  djno       text collate nocase,
  djdate     text,
  psn_dj     text collate nocase,
  sellerno   text collate nocase,
  mm         text collate nocase,
  hjje       real,
  skje       real,
  zlje       real,
  membercode text collate nocase,
  score      real,
  saleid     text,
  tempno     text
);
create index ix_djm_type_date on djm(djtype, djdate);
-- The till's own id of a sale: a save tried again after a lost answer finds it.
create unique index ux_djm_saleid on djm(saleid) where saleid is not null;
-- The provisional number a sale's receipt showed when it was made while the server was away.
create index ix_djm_tempno on djm(tempno);
-- A document number names one document of its type.
create unique index ux_djm_type_no on djm(djtype, djno);
create index ix_djm_date on djm(djdate);
create index ix_djm_seller on djm(sellerno);
create index ix_djm_member on djm(membercode);
create index ix_djm_psn on djm(psn_dj);
create table djd (
  pid      integer not null,
  xh       integer not null,
  spno     text collate nocase,
  sl       real,
  price    real,
  je       real,
  cbje     real,
  price1   real,
  zkd      real,
  opertype text collate nocase,
  inprice  real,
  outsl    real,
  pccode   text collate nocase,
  primary key (pid, xh)
);
create index ix_djd_spno on djd(spno);
create table djsk (
  pid    integer not null,
  xh     integer not null,
  skno   text collate nocase,
  skname text collate nocase,
  skje   real,
  skcode text collate nocase,
  mm     text collate nocase,
  primary key (pid, xh)
);
create index ix_djsk_skno on djsk(skno);

create table djm2 (
  pid        integer primary key,
  djtype     text collate nocase,
  djno       text collate nocase,
  djdate     text,
  psn_dj     text collate nocase,
  sellerno   text collate nocase,
  mm         text collate nocase,
  hjje       real,
  skje       real,
  zlje       real,
  membercode text collate nocase,
  score      real,
  saleid     text,
  tempno     text
);
create index ix_djm2_type_date on djm2(djtype, djdate);
create index ix_djm2_seller on djm2(sellerno);
create index ix_djm2_member on djm2(membercode);
create index ix_djm2_psn on djm2(psn_dj);
create table djd2 (
  pid      integer not null,
  xh       integer not null,
  spno     text collate nocase,
  sl       real,
  price    real,
  je       real,
  cbje     real,
  price1   real,
  zkd      real,
  opertype text collate nocase,
  inprice  real,
  outsl    real,
  pccode   text collate nocase,
  primary key (pid, xh)
);
create index ix_djd2_spno on djd2(spno);
create table djsk2 (
  pid    integer not null,
  xh     integer not null,
  skno   text collate nocase,
  skname text collate nocase,
  skje   real,
  skcode text collate nocase,
  mm     text collate nocase,
  primary key (pid, xh)
);
create index ix_djsk2_skno on djsk2(skno);

create table djm3 (
  pid        integer primary key,
  djtype     text collate nocase,
  djno       text collate nocase,
  djdate     text,
  psn_dj     text collate nocase,
  sellerno   text collate nocase,
  mm         text collate nocase,
  hjje       real,
  skje       real,
  zlje       real,
  membercode text collate nocase,
  score      real,
  saleid     text
);
-- The till's own id of the sale held: holding again after a lost answer replaces it.
create unique index ux_djm3_saleid on djm3(saleid) where saleid is not null;
create table djd3 (
  pid      integer not null,
  xh       integer not null,
  spno     text collate nocase,
  sl       real,
  price    real,
  je       real,
  cbje     real,
  price1   real,
  zkd      real,
  opertype text collate nocase,
  inprice  real,
  outsl    real,
  pccode   text collate nocase,
  primary key (pid, xh)
);
create index ix_djd3_spno on djd3(spno);

-- Expense documents: read only by the operator in-use check
create table djmfee (
  pid    integer primary key,
  djno   text collate nocase,
  djdate text,
  psn_dj text collate nocase,
  hjje   real,
  mm     text collate nocase
);
create index ix_djmfee_psn on djmfee(psn_dj);
create table djmfee2 (
  pid    integer primary key,
  djno   text collate nocase,
  djdate text,
  psn_dj text collate nocase,
  hjje   real,
  mm     text collate nocase
);
create index ix_djmfee2_psn on djmfee2(psn_dj);

-- Stock balances and cost periods
-- A new stock row starts at 0 in every quantity and amount.
create table bala (
  spno   text collate nocase primary key,
  qcsl   real default 0,
  qcje   real default 0,
  grsl   real default 0,
  fgsl   real default 0,
  pdsl   real default 0,
  xssl   real default 0,
  fxsl   real default 0,
  lssl   real default 0,
  pccode text collate nocase
);
-- Each goods' movements per month ("yyyy-MM" of the document date) and document type: the
-- line count and the sums of quantity, amount and cost of the live documents' lines. Kept in
-- the transaction of every posting, void, reversal and cost run; reports read whole months
-- here instead of the lines.
create table balm (
  spno   text collate nocase not null,
  ym     text not null,
  djtype text collate nocase not null,
  cnt    integer default 0,
  sl     real default 0,
  je     real default 0,
  cbje   real default 0,
  primary key (spno, ym, djtype)
);
create table kjq (
  pid    integer primary key autoincrement,
  xyear  integer,
  xmonth integer,
  sdate  text,
  edate  text,
  cbflag text collate nocase
);

-- The counter's hardware
-- Label scales' bar codes: where a code carries the goods code (spno) and the amount (fen),
-- the weight (grams) or both; positions count from 1, the check digit is the last digit.
create table scalerule (
  ruleid    integer primary key,
  rulename  text collate nocase,
  prefix    text collate nocase,
  codelen   integer,
  spnopos   integer,
  spnolen   integer,
  valuekind text collate nocase,
  jepos     integer,
  jelen     integer,
  jedec     integer,
  zlpos     integer,
  zllen     integer,
  zldec     integer,
  chkflag   text collate nocase,
  stopflag  text collate nocase
);
-- Every opening of the cash drawer: who, when, and why (a sale's number or the drawer key).
create table drawerlog (
  pid      integer primary key,
  opendate text,
  operno   text collate nocase,
  opername text collate nocase,
  reason   text collate nocase,
  djno     text collate nocase
);
create index ix_drawerlog_date on drawerlog(opendate);
