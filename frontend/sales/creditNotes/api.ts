// Credit notes: issued against an invoice, listed, read, printed and voided. Every call returns
// the typed record the contract describes.
import { http, seg, withQuery } from '@/core/api';
import { replyData, type Page, type ReplyData } from '@/core/api/contract';

type Id = string | number;

export type CreditNote = ReplyData<'getCreditNote'>['credit_note'];
export type InvoiceCredit = ReplyData<'invoiceCreditNotes'>;
export type CreditableLine = InvoiceCredit['lines'][number];

/** One invoice line to credit: a quantity of it or an amount excluding VAT. */
export interface CreditLineBody {
  invoice_item_id: number;
  quantity?: string;
  amount?: string;
}

export interface CreditNoteBody {
  whole?: boolean;
  lines?: CreditLineBody[];
  reason: string;
  credit_date?: string;
  /** Where a credit beyond the balance due goes. */
  excess_to?: 'credit' | 'refund';
  refund_method?: 'eft' | 'cash' | 'credit_card';
}

const notesPath = (portfolioId: Id) => `/portfolios/${seg(portfolioId)}/credit-notes`;
const notePath = (portfolioId: Id, noteId: Id) => `${notesPath(portfolioId)}/${seg(noteId)}`;
const invoiceNotesPath = (portfolioId: Id, invoiceId: Id) =>
  `/portfolios/${seg(portfolioId)}/invoices/${seg(invoiceId)}/credit-notes`;

export const creditNotesApi = {
  list: async (portfolioId: Id, query: { page?: number; search?: string } = {}): Promise<Page<CreditNote>> => {
    const path = withQuery(notesPath(portfolioId), { page: 1, per_page: 20, ...query, search: query.search?.trim() });
    const data = await replyData('listCreditNotes', http.request(path), 'Failed to load credit notes');
    return { items: data.credit_notes, total: data.total, pagination: data.pagination };
  },
  get: async (portfolioId: Id, noteId: Id): Promise<CreditNote> =>
    (await replyData('getCreditNote', http.request(notePath(portfolioId, noteId)), 'Failed to load credit note')).credit_note,
  /** The invoice's credit notes and what remains creditable of each of its lines. */
  forInvoice: (portfolioId: Id, invoiceId: Id): Promise<InvoiceCredit> =>
    replyData('invoiceCreditNotes', http.request(invoiceNotesPath(portfolioId, invoiceId)), 'Failed to load credit notes'),
  issue: async (portfolioId: Id, invoiceId: Id, body: CreditNoteBody): Promise<CreditNote> =>
    (
      await replyData(
        'issueCreditNote',
        http.sendJson('POST', invoiceNotesPath(portfolioId, invoiceId), body),
        'Failed to issue credit note',
      )
    ).credit_note,
  void: async (portfolioId: Id, noteId: Id, body: { reason: string; version: number }): Promise<CreditNote> =>
    (
      await replyData(
        'voidCreditNote',
        http.sendJson('POST', `${notePath(portfolioId, noteId)}/void`, body),
        'Failed to void credit note',
      )
    ).credit_note,
  pdf: (portfolioId: Id, noteId: Id) => http.download(`${notePath(portfolioId, noteId)}/pdf`),
};
