// VAT: the business's VAT settings, its VAT codes with dated rates, and its VAT201 returns.
import { http, requireSuccess, seg, withQuery } from '@/core/api';

type Id = string | number;

export interface VatSettings {
  configured: boolean;
  registered: boolean;
  vat_number: string;
  registration_date: string;
  category: 'A' | 'B' | 'C' | 'D' | 'E';
  basis: 'invoice' | 'payments';
  first_period_end: string;
  version: number;
}

export interface VatSettingsBody {
  registered: boolean;
  vat_number: string;
  registration_date: string;
  category: string;
  basis: string;
  version: number;
}

export interface VatCode {
  id: number;
  code: string;
  name: string;
  direction: 'output' | 'input';
  box: string;
  is_capital: boolean;
  rate: number;
  rates: { id: number; effective_from: string; rate: number }[];
}

export interface VatReturnRow {
  period_start: string;
  period_end: string;
  status: 'open' | 'filed';
  filed_on: string | null;
  box_20: string;
}

export interface VatReturn {
  period: { start: string; end: string };
  status: 'open' | 'filed';
  boxes: Record<string, string>;
  current: Record<string, string>;
  control: { balance: string; box_20: string; difference: string; explanation: string[] };
  filed: { filed_on: string; reference: string } | null;
}

export interface VatEntry {
  id: number;
  source_type: string;
  source_id: number;
  source_number: string;
  party_name: string;
  document_date: string;
  vat_code: string;
  box: string;
  net: string;
  vat: string;
  gross: string;
}

const vat = (portfolioId: Id) => `/portfolios/${seg(portfolioId)}/vat`;

async function dataOf<T>(reply: Promise<unknown>, fallback: string): Promise<T> {
  return (requireSuccess(await reply, fallback) as { data: T }).data;
}

export const vatApi = {
  settings: async (portfolioId: Id) =>
    (await dataOf<{ settings: VatSettings }>(http.request(`${vat(portfolioId)}/settings`), 'Failed to load the VAT settings'))
      .settings,
  saveSettings: async (portfolioId: Id, body: VatSettingsBody) =>
    (
      await dataOf<{ settings: VatSettings }>(
        http.sendJson('PUT', `${vat(portfolioId)}/settings`, body),
        'Failed to save the VAT settings',
      )
    ).settings,
  codes: async (portfolioId: Id) =>
    (await dataOf<{ codes: VatCode[] }>(http.request(`${vat(portfolioId)}/codes`), 'Failed to load the VAT codes')).codes,
  addRate: async (portfolioId: Id, codeId: number, body: { effective_from: string; rate: string }) =>
    (
      await dataOf<{ code: VatCode }>(
        http.sendJson('POST', `${vat(portfolioId)}/codes/${seg(codeId)}/rates`, body),
        'Failed to add the rate',
      )
    ).code,
  returns: async (portfolioId: Id) =>
    (await dataOf<{ returns: VatReturnRow[] }>(http.request(`${vat(portfolioId)}/returns`), 'Failed to load the VAT returns'))
      .returns,
  vatReturn: async (portfolioId: Id, periodEnd: string) =>
    (
      await dataOf<{ return: VatReturn }>(
        http.request(`${vat(portfolioId)}/returns/${seg(periodEnd)}`),
        'Failed to load the VAT return',
      )
    ).return,
  boxEntries: async (portfolioId: Id, periodEnd: string, box: string) =>
    (
      await dataOf<{ entries: VatEntry[] }>(
        http.request(`${vat(portfolioId)}/returns/${seg(periodEnd)}/boxes/${seg(box)}`),
        'Failed to load the box',
      )
    ).entries,
  auditFile: (portfolioId: Id, periodEnd: string, format: 'csv' | 'pdf') =>
    http.download(withQuery(`${vat(portfolioId)}/returns/${seg(periodEnd)}/audit`, { format })),
  file: async (portfolioId: Id, periodEnd: string, body: { filed_on: string; reference: string }) =>
    (
      await dataOf<{ return: VatReturn }>(
        http.sendJson('POST', `${vat(portfolioId)}/returns/${seg(periodEnd)}/file`, body),
        'Failed to mark the return as filed',
      )
    ).return,
};

/** The boxes of the VAT201 as it reads, each with its label. */
export const RETURN_BOXES: readonly { box: string; label: string }[] = [
  { box: '1', label: 'Standard-rated supplies (incl. VAT)' },
  { box: '1A', label: 'Standard-rated capital goods supplied (incl. VAT)' },
  { box: '2', label: 'Zero-rated supplies' },
  { box: '2A', label: 'Zero-rated exports' },
  { box: '3', label: 'Exempt and non-supplies' },
  { box: '4', label: 'VAT on box 1' },
  { box: '4A', label: 'VAT on box 1A' },
  { box: '12', label: 'Other and imported services (VAT)' },
  { box: '13', label: 'Total output tax' },
  { box: '14', label: 'Capital goods and services supplied to you (VAT)' },
  { box: '14A', label: 'Capital goods imported (VAT)' },
  { box: '15', label: 'Other goods and services supplied to you (VAT)' },
  { box: '15A', label: 'Other goods imported (VAT)' },
  { box: '16', label: 'Change in use (VAT)' },
  { box: '17', label: 'Bad debts (VAT)' },
  { box: '18', label: 'Other adjustments (VAT)' },
  { box: '19', label: 'Total input tax' },
  { box: '20', label: 'VAT payable (refundable if negative)' },
];

/** Boxes that open to the documents behind them. */
export const DRILL_BOXES = new Set(['1', '1A', '2', '2A', '3', '4', '4A', '14', '14A', '15', '15A']);
