// Bank rules, matching statement lines to documents and reconciling a bank account.
import { http, seg, withQuery } from '@/core/api';
import { replyData, replyOutcome, type ReplyData } from '@/core/api/contract';

type Id = string | number;

export type BankRule = ReplyData<'listBankRules'>['rules'][number];
export type BankRuleProposal = ReplyData<'bankRuleProposals'>['proposals'][number];
export type StatementLine = BankRuleProposal['line'];
export type MatchCandidate = ReplyData<'bankLineCandidates'>['candidates'][number];
export type LineMatches = ReplyData<'bankLineCandidates'>;
export type Reconciliation = ReplyData<'listBankReconciliations'>['reconciliations'][number];
export type ReconciliationView = ReplyData<'getBankReconciliation'>;
export type UnreconciledReport = ReplyData<'unreconciledItems'>;

/** What a rule form sends; amounts and percentages as decimal text. */
export interface BankRuleBody {
  name: string;
  is_active: boolean;
  description_match: '' | 'contains' | 'starts_with';
  description_text: string;
  reference_text: string;
  min_amount: string | null;
  max_amount: string | null;
  direction: 'any' | 'in' | 'out';
  action: 'allocate' | 'split' | 'client';
  account_id: number | null;
  vat_code: string;
  split_mode: 'amount' | 'percent';
  splits: { account_id: number; amount?: string; percent?: string; vat_code: string }[];
  client_id: number | null;
  version?: number;
}

export interface Settlement {
  document_type: 'invoice' | 'payroll_run';
  document_id: number;
  amount: string;
}

const base = (portfolioId: Id) => `/portfolios/${seg(portfolioId)}`;
const rules = (portfolioId: Id) => `${base(portfolioId)}/bank-rules`;
const account = (portfolioId: Id, accountId: Id) => `${base(portfolioId)}/bank-accounts/${seg(accountId)}`;
const line = (portfolioId: Id, lineId: Id) => `${base(portfolioId)}/bank-lines/${seg(lineId)}`;
const rec = (portfolioId: Id, id: Id) => `${base(portfolioId)}/bank-reconciliations/${seg(id)}`;

export const bankRulesApi = {
  list: async (portfolioId: Id): Promise<BankRule[]> =>
    (await replyData('listBankRules', http.request(rules(portfolioId)), 'Failed to load the bank rules')).rules,
  create: async (portfolioId: Id, body: BankRuleBody): Promise<BankRule> =>
    (await replyData('createBankRule', http.sendJson('POST', rules(portfolioId), body), 'Failed to save the rule')).rule,
  update: async (portfolioId: Id, ruleId: Id, body: BankRuleBody): Promise<BankRule> =>
    (
      await replyData(
        'updateBankRule',
        http.sendJson('PUT', `${rules(portfolioId)}/${seg(ruleId)}`, body),
        'Failed to save the rule',
      )
    ).rule,
  remove: (portfolioId: Id, ruleId: Id): Promise<string> =>
    replyOutcome(http.sendJson('DELETE', `${rules(portfolioId)}/${seg(ruleId)}`), 'Failed to delete the rule', 'Rule deleted'),
  move: async (portfolioId: Id, ruleId: Id, direction: 'up' | 'down'): Promise<BankRule[]> =>
    (
      await replyData(
        'moveBankRule',
        http.sendJson('POST', `${rules(portfolioId)}/${seg(ruleId)}/move`, { direction }),
        'Failed to move the rule',
      )
    ).rules,
  proposals: async (portfolioId: Id, accountId: Id, page: number) => {
    const data = await replyData(
      'bankRuleProposals',
      http.request(withQuery(`${account(portfolioId, accountId)}/rule-proposals`, { page, per_page: 25 })),
      'Failed to load the statement lines',
    );
    return { items: data.proposals, total: data.total, pagination: data.pagination };
  },
  confirm: async (portfolioId: Id, lineId: Id, ruleId: number): Promise<StatementLine> =>
    (
      await replyData(
        'applyBankRule',
        http.sendJson('POST', `${line(portfolioId, lineId)}/apply-rule`, { rule_id: ruleId }),
        'Failed to confirm the rule',
      )
    ).line,
  confirmAll: async (portfolioId: Id, accountId: Id, lineIds: number[]) =>
    replyData(
      'applyBankRules',
      http.sendJson('POST', `${account(portfolioId, accountId)}/apply-rules`, { line_ids: lineIds }),
      'Failed to confirm the rules',
    ),
};

export const matchingApi = {
  candidates: (portfolioId: Id, lineId: Id): Promise<LineMatches> =>
    replyData('bankLineCandidates', http.request(`${line(portfolioId, lineId)}/candidates`), 'Failed to load the documents'),
  match: (portfolioId: Id, lineId: Id, settlements: Settlement[]) =>
    replyData(
      'matchBankLine',
      http.sendJson('POST', `${line(portfolioId, lineId)}/match`, { settlements }),
      'Failed to match the line',
    ),
  unmatch: (portfolioId: Id, lineId: Id, reason: string) =>
    replyData(
      'unmatchBankLine',
      http.sendJson('POST', `${line(portfolioId, lineId)}/unmatch`, { reason }),
      'Failed to undo the match',
    ),
};

export const reconciliationApi = {
  list: async (portfolioId: Id, accountId: Id): Promise<Reconciliation[]> =>
    (
      await replyData(
        'listBankReconciliations',
        http.request(`${account(portfolioId, accountId)}/reconciliations`),
        'Failed to load the reconciliations',
      )
    ).reconciliations,
  start: (portfolioId: Id, accountId: Id, body: { statement_date: string; closing_balance: string }) =>
    replyData(
      'startBankReconciliation',
      http.sendJson('POST', `${account(portfolioId, accountId)}/reconciliations`, body),
      'Failed to start the reconciliation',
    ),
  get: (portfolioId: Id, id: Id): Promise<ReconciliationView> =>
    replyData('getBankReconciliation', http.request(rec(portfolioId, id)), 'Failed to load the reconciliation'),
  tick: (portfolioId: Id, id: Id, body: { line_ids: number[]; ticked: boolean; version: number }) =>
    replyData('tickBankReconciliation', http.sendJson('POST', `${rec(portfolioId, id)}/ticks`, body), 'Failed to tick'),
  finish: (portfolioId: Id, id: Id, version: number) =>
    replyData(
      'finishBankReconciliation',
      http.sendJson('POST', `${rec(portfolioId, id)}/finish`, { version }),
      'Failed to finish the reconciliation',
    ),
  undo: (portfolioId: Id, id: Id) =>
    replyData('undoBankReconciliation', http.sendJson('POST', `${rec(portfolioId, id)}/undo`, {}), 'Failed to undo'),
  unreconciled: (portfolioId: Id, accountId: Id, asAt: string): Promise<UnreconciledReport> =>
    replyData(
      'unreconciledItems',
      http.request(withQuery(`${account(portfolioId, accountId)}/unreconciled`, { as_at: asAt })),
      'Failed to load the unreconciled items',
    ),
  unreconciledCsv: (portfolioId: Id, accountId: Id, asAt: string): Promise<Blob> =>
    http.download(withQuery(`${account(portfolioId, accountId)}/unreconciled`, { as_at: asAt, format: 'csv' })),
};

/** A bank account as the choosers show it. */
export interface BankAccountChoice {
  id: number;
  name: string;
  ledger_account_name: string;
  last_reconciled_date: string | null;
}

export async function loadBankAccounts(portfolioId: Id): Promise<BankAccountChoice[]> {
  const reply = await http.request<{ bank_accounts?: BankAccountChoice[] }>(`${base(portfolioId)}/bank-accounts`);
  if (!reply.success)
    throw new Error(typeof reply.message === 'string' && reply.message ? reply.message : 'Failed to load the bank accounts');
  return reply.data?.bank_accounts ?? [];
}

export interface ClientChoice {
  id: number;
  name: string;
}

export async function loadClients(portfolioId: Id): Promise<ClientChoice[]> {
  const data = await replyData(
    'listClients',
    http.request(withQuery(`${base(portfolioId)}/clients`, { per_page: 100 })),
    'Failed to load the clients',
  );
  return data.clients.map((c) => ({ id: c.id, name: c.company || `${c.first_name} ${c.last_name}`.trim() }));
}

/** The account's lines in one status (the matched ones, to undo a match). */
export async function loadLines(portfolioId: Id, accountId: Id, status: StatementLine['status']): Promise<StatementLine[]> {
  const reply = await http.request<{ lines?: StatementLine[] }>(
    withQuery(`${account(portfolioId, accountId)}/lines`, { status, per_page: 100 }),
  );
  if (!reply.success)
    throw new Error(typeof reply.message === 'string' && reply.message ? reply.message : 'Failed to load the statement lines');
  return reply.data?.lines ?? [];
}
