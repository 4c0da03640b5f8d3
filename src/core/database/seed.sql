-- First rows of a new shop.
-- Navigation icon numbers (24x24 list): 0 进货 1 零售 2 帮助 3 单据查询 4 盘点 5 报表 6 成本
-- 7 期初 8 整理 9 收款 10 库存 11 利润 12 类别 13 商品 14 品牌 15 厂商 16 会员 17 会员类型
-- 18 操作员 19 密码 20 权限 21 参数 22 备份 23 恢复 24 初始化 25 挂单

insert into modules(moduleid, modulename, imageindex) values (11, '日常业务', 0);
insert into modules(moduleid, modulename, imageindex) values (12, '库存成本', 10);
insert into modules(moduleid, modulename, imageindex) values (13, '统计分析', 5);
insert into modules(moduleid, modulename, imageindex) values (14, '基础资料', 13);
insert into modules(moduleid, modulename, imageindex) values (15, '系统管理', 18);
insert into modules(moduleid, modulename, imageindex) values (16, '系统帮助', 2);

-- Entries; menutype 'T' starts a new document or runs the stock reorganisation.
-- Dialogs that only other screens open carry flag 1 and stay out of the navigation.
insert into menus values (11, 1101, '进货单',         'TfrmDjCg',      'IN', 0,  'T', 0);
insert into menus values (11, 1102, '前台零售',       'TfrmDjLs',      'IN', 1,  '',  0);
insert into menus values (11, 1103, '零售单据查询',   'TfrmDjLsQry',   'IN', 3,  '',  0);
insert into menus values (11, 1104, '盘点单',         'TfrmDjPd',      'IN', 4,  'T', 0);
insert into menus values (11, 1105, '进货单据查询',   'TfrmDjCgQry',   'MD', 3,  '',  0);
insert into menus values (11, 1106, '盘点单据查询',   'TfrmDjPdQry',   'MD', 3,  '',  0);
insert into menus values (11, 1107, '提取单据',       'TfrmUpDj',      'MD', 25, '',  1);
insert into menus values (11, 1108, '查询单据单据',   'TfrmThDj',      'MD', 3,  '',  1);

insert into menus values (12, 1201, '期初余额',       'TfrmQcye',      'IN', 7,  '',  0);
insert into menus values (12, 1202, '成本计算',       'TfrmCbCalc',    'MD', 6,  '',  0);
insert into menus values (12, 1203, '库存整理',       'Yewh',          'MD', 8,  'T', 0);

insert into menus values (13, 1301, '商品进货汇总表', 'TfrmCgSpSum',   'IN', 5,  '',  0);
insert into menus values (13, 1302, '零售收款明细表', 'TfrmLsskQry',   'IN', 9,  '',  0);
insert into menus values (13, 1303, '零售收款统计',   'TfrmLsskSum',   'IN', 9,  '',  0);
insert into menus values (13, 1304, '商品零售明细表', 'TfrmLsspQry',   'IN', 5,  '',  0);
insert into menus values (13, 1305, '商品零售汇总表', 'TfrmLsspSum',   'IN', 5,  '',  0);
insert into menus values (13, 1307, '库存数量查询',   'TfrmKcQry',     'IN', 10, '',  0);
insert into menus values (13, 1308, '库存成本分析',   'TfrmKcSumCb',   'IN', 6,  '',  0);
insert into menus values (13, 1309, '经营利润分析',   'TfrmSpMlb',     'IN', 11, '',  0);

insert into menus values (14, 1401, '商品类别',       'TfrmGoodsType', 'IN', 12, '',  0);
insert into menus values (14, 1402, '商品目录',       'TfrmGoods',     'IN', 13, '',  0);
insert into menus values (14, 1403, '品牌设置',       'TfrmBrand',     'MD', 14, '',  0);
insert into menus values (14, 1404, '厂商类别',       'TfrmSellerType','MD', 12, '',  0);
insert into menus values (14, 1405, '厂商档案',       'TfrmSeller',    'IN', 15, '',  0);
insert into menus values (14, 1406, '会员类型',       'TfrmMemberType','MD', 17, '',  0);
insert into menus values (14, 1407, '会员档案',       'TfrmMember',    'IN', 16, '',  0);
insert into menus values (14, 1408, '零售收款方式',   'TfrmSkType',    'MD', 9,  '',  0);
insert into menus values (14, 1409, '商品详情',       'TfrmGoodsMdy',  'MD', 13, '',  1);
insert into menus values (14, 1410, '厂商详情',       'TfrmSellerMdy', 'MD', 15, '',  1);
insert into menus values (14, 1411, '会员详情',       'TfrmMemberMdy', 'MD', 16, '',  1);
insert into menus values (14, 1412, '电子秤条码',     'TfrmScaleRule', 'MD', 13, '',  0);

insert into menus values (15, 1501, '操作员设置',     'TfrmOperator',  'MD', 18, '',  0);
insert into menus values (15, 1502, '修改密码',       'TfrmOperatorPwd','MD', 19, '', 0);
insert into menus values (15, 1503, '角色权限设置',   'TfrmRoleList',  'IN', 20, '',  0);
insert into menus values (15, 1504, '参数设置',       'TfrmParams',    'MD', 21, '',  0);
insert into menus values (15, 1505, '数据备份',       'TfrmBackup',    'MD', 22, '',  0);
insert into menus values (15, 1506, '数据恢复',       'TfrmRestore',   'MD', 23, '',  0);
insert into menus values (15, 1507, '数据初始化',     'TfrmInit',      'MD', 24, '',  0);

-- The help group is filled by the program ("帮助主题", "关于").
insert into menus values (16, 1601, '关于...',        'TfrmAbout',     'MD', 2,  '',  1);

-- Till function buttons of the retail sale screen (entry 1102).
insert into menus2 values (1102, 1,  '收款结账',  'SAVE',  '+',   0);
insert into menus2 values (1102, 2,  '会员卡',    'VIP',   'F2',  0);
insert into menus2 values (1102, 3,  '数量',      'SL',    '*',   0);
insert into menus2 values (1102, 4,  '折扣',      'ZK',    'F3',  0);
insert into menus2 values (1102, 5,  '优惠金额',  'DIS',   'F4',  0);
insert into menus2 values (1102, 6,  '改价',      'PRICE', 'F5',  0);
insert into menus2 values (1102, 7,  '退货',      'BACK',  'F6',  0);
insert into menus2 values (1102, 8,  '赠送',      'FREE',  'F7',  0);
insert into menus2 values (1102, 9,  '挂单/取单', 'UP',    'F8',  0);
insert into menus2 values (1102, 10, '按单退货',  'PRT',   'F9',  0);
insert into menus2 values (1102, 11, '删除商品',  'DEL',   'DEL', 0);
insert into menus2 values (1102, 12, '清除单据',  'CLEAR', 'F12', 0);
insert into menus2 values (1102, 13, '开钱箱',    'DRAWER', 'F10', 0);

insert into operator(operno, opername, pwd) values ('001', 'admin', '');

insert into params(pcode, pvalue) values ('DW', '');
insert into params(pcode, pvalue) values ('KC', '0');
insert into params(pcode, pvalue) values ('CBTYPE', '0');

insert into codes values ('GOODSTYPE',  3, 2, 2, 2, 0, 0, 0);
insert into codes values ('SELLERTYPE', 3, 2, 2, 2, 0, 0, 0);

insert into djparams(djtype, prefix, len, maxno) values ('101', '', 6, 0);
insert into djparams(djtype, prefix, len, maxno) values ('203', '', 6, 0);
insert into djparams(djtype, prefix, len, maxno) values ('302', '', 6, 0);
insert into djparams(djtype, prefix, len, maxno) values ('ID', '', 0, 0);
insert into djparams(djtype, prefix, len, maxno) values ('HELD', '', 0, 0);

insert into sktype values ('CASH', '现金',   '',   '', 1, 'F', 'F', 'F', 'F', 'T', 0);
insert into sktype values ('CARD', '储值卡', '',   '', 2, 'F', 'F', 'F', 'F', 'F', 0);
insert into sktype values ('BANK', '银行卡', 'F2', '', 3, 'T', 'F', 'F', 'T', 'F', 0);

-- The two common label-scale codes: 13 digits "21" + goods code + amount in fen + check digit;
-- 18 digits "26" + goods code + amount in fen + weight in grams + check digit.
insert into scalerule(rulename, prefix, codelen, spnopos, spnolen, valuekind, jepos, jelen, jedec, zlpos, zllen, zldec, chkflag, stopflag)
  values ('13位金额码', '21', 13, 3, 5, 'JE', 8, 5, 2, 0, 0, 3, 'T', 'F');
insert into scalerule(rulename, prefix, codelen, spnopos, spnolen, valuekind, jepos, jelen, jedec, zlpos, zllen, zldec, chkflag, stopflag)
  values ('18位金额重量码', '26', 18, 3, 5, 'JEZL', 8, 5, 2, 13, 5, 3, 'T', 'F');
