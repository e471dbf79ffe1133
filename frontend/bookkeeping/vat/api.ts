// VAT: the business's VAT settings, its VAT codes with dated rates, and its VAT201 returns.
import { http, seg, withQuery } from '@/core/api';
import { replyData } from '@/core/api/contract';
import type { components } from '@/core/api/generated/contract';

type Schemas = components['schemas'];

type Id = string | number;

export type VatSettings = Schemas['VatSettings'];

export interface VatSettingsBody {
  registered: boolean;
  vat_number: string;
  registration_date: string;
  category: string;
  basis: string;
  version: number;
}

export type VatCode = Schemas['VatCode'];
export type VatReturnRow = Schemas['VatReturnRow'];
export type VatReturn = Schemas['VatReturn'];
export type VatEntry = Schemas['VatEntry'];
export type VatAuditGroup = Schemas['VatAuditGroup'];

const vat = (portfolioId: Id) => `/portfolios/${seg(portfolioId)}/vat`;

export const vatApi = {
  settings: async (portfolioId: Id) =>
    (await replyData('getVatSettings', http.request(`${vat(portfolioId)}/settings`), 'Failed to load the VAT settings')).settings,
  saveSettings: async (portfolioId: Id, body: VatSettingsBody) =>
    (
      await replyData(
        'saveVatSettings',
        http.sendJson('PUT', `${vat(portfolioId)}/settings`, body),
        'Failed to save the VAT settings',
      )
    ).settings,
  codes: async (portfolioId: Id) =>
    (await replyData('listVatCodes', http.request(`${vat(portfolioId)}/codes`), 'Failed to load the VAT codes')).codes,
  addRate: async (portfolioId: Id, codeId: number, body: { effective_from: string; rate: string }) =>
    (
      await replyData(
        'addVatRate',
        http.sendJson('POST', `${vat(portfolioId)}/codes/${seg(codeId)}/rates`, body),
        'Failed to add the rate',
      )
    ).code,
  returns: async (portfolioId: Id) =>
    (await replyData('listVatReturns', http.request(`${vat(portfolioId)}/returns`), 'Failed to load the VAT returns')).returns,
  vatReturn: async (portfolioId: Id, periodEnd: string) =>
    (
      await replyData(
        'getVatReturn',
        http.request(`${vat(portfolioId)}/returns/${seg(periodEnd)}`),
        'Failed to load the VAT return',
      )
    ).return,
  boxEntries: async (portfolioId: Id, periodEnd: string, box: string) =>
    (
      await replyData(
        'getVatBox',
        http.request(`${vat(portfolioId)}/returns/${seg(periodEnd)}/boxes/${seg(box)}`),
        'Failed to load the box',
      )
    ).entries,
  audit: async (portfolioId: Id, periodEnd: string) =>
    (
      await replyData(
        'getVatAudit',
        http.request(`${vat(portfolioId)}/returns/${seg(periodEnd)}/audit`),
        'Failed to load the audit report',
      )
    ).report,
  auditFile: (portfolioId: Id, periodEnd: string, format: 'csv' | 'pdf') =>
    http.download(withQuery(`${vat(portfolioId)}/returns/${seg(periodEnd)}/audit`, { format })),
  file: async (portfolioId: Id, periodEnd: string, body: { filed_on: string; reference: string }) =>
    (
      await replyData(
        'fileVatReturn',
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
