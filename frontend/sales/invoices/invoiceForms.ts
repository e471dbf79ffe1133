// The editors' forms: a new invoice's lines and body, and an existing invoice's edit form.
import { toAmount } from '@/core/lib/money';
import { documentTotals, lineTotal, roundCents, type Invoice, type InvoiceItem } from './invoiceRules';

// ---- New invoice ----

export interface EditorLine {
  key: number;
  description: string;
  quantity: number;
  unit_price: number;
  /** Absent until the line is linked to a catalogue service; null after unlinking. */
  service_id?: number | null;
}

let nextKey = 1;
export function emptyLine(): EditorLine {
  return { key: nextKey++, description: '', quantity: 1, unit_price: 0 };
}

/** Quantity: a whole number of at least 1; anything unreadable gives 1. */
export function parseQuantity(text: string): number {
  const value = Math.floor(Number.parseFloat(text));
  return Number.isFinite(value) && value >= 1 ? value : 1;
}

/** A price or discount: a number of at least 0; anything unreadable gives 0. */
export function parsePrice(text: string): number {
  const value = Number.parseFloat(text);
  return Number.isFinite(value) && value >= 0 ? value : 0;
}

const hasText = (text: string | undefined) => (text ?? '').trim() !== '';

/**
 * Why the lines cannot be saved, or null. A priced line without a description would otherwise
 * vanish from the invoice while its amount still showed in the preview.
 */
export function lineProblems(
  lines: readonly { description?: string; quantity: number | string; unit_price: number | string }[],
  taxPercent: number | string,
  discount: number | string,
): string | null {
  const unnamed = lines.findIndex((line) => !hasText(line.description) && lineTotal(line) !== 0);
  if (unnamed >= 0) return `Enter a description for item ${unnamed + 1}.`;
  const named = lines.filter((line) => hasText(line.description));
  if (named.length === 0) return 'Add at least one item with a description.';
  if (documentTotals(named, taxPercent, discount).total < 0) return 'The discount cannot be more than the invoice total.';
  return null;
}

export interface CreateForm {
  client_id: string;
  invoice_number: string;
  issue_date: string;
  due_date: string;
  tax_rate: number;
  discount_amount: number;
  currency: string;
  notes: string;
  terms: string;
  lines: EditorLine[];
}

/** The create body: the described lines only, no totals (the service computes them). */
export function createBody(form: CreateForm): Record<string, unknown> {
  return {
    client_id: Number(form.client_id),
    invoice_number: form.invoice_number,
    issue_date: form.issue_date,
    due_date: form.due_date,
    tax_rate: form.tax_rate,
    discount_amount: form.discount_amount,
    currency: form.currency,
    notes: form.notes,
    terms: form.terms,
    items: form.lines
      .filter((line) => hasText(line.description))
      .map((line) => ({
        description: line.description.trim(),
        quantity: line.quantity,
        unit_price: line.unit_price,
        ...(line.service_id !== undefined ? { service_id: line.service_id } : {}),
      })),
  };
}

// ---- Editing a stored invoice ----

export interface EditItem {
  key: number;
  id?: number;
  description: string;
  quantity: string;
  unit_price: string;
  total_price: string;
  service_id?: number | string | null;
}

export interface EditForm {
  client_id: string;
  invoice_number: string;
  status: string;
  issue_date: string;
  due_date: string;
  subtotal: string;
  tax_rate: string;
  tax_amount: string;
  discount_amount: string;
  total_amount: string;
  currency: string;
  notes: string;
  terms: string;
  items: EditItem[];
}

const text = (value: unknown) => (value === undefined || value === null ? '' : String(value));
const fixed = (value: number) => roundCents(value).toFixed(2);

/** The form an edit starts from; the invoice keeps its own currency and its stored status. */
export function editFormFrom(invoice: Invoice): EditForm {
  return {
    client_id: text(invoice.client_id),
    invoice_number: text(invoice.invoice_number),
    status: text(invoice.stored_status ?? invoice.status).toLowerCase(),
    issue_date: text(invoice.issue_date),
    due_date: text(invoice.due_date),
    subtotal: text(invoice.subtotal),
    tax_rate: text(invoice.tax_rate),
    tax_amount: text(invoice.tax_amount),
    discount_amount: text(invoice.discount_amount),
    total_amount: text(invoice.total_amount),
    currency: text(invoice.currency) || 'ZAR',
    notes: text(invoice.notes),
    terms: text(invoice.terms),
    items: (invoice.items ?? []).map((item: InvoiceItem) => ({
      key: nextKey++,
      id: item.id,
      description: text(item.description),
      quantity: text(item.quantity),
      unit_price: text(item.unit_price),
      total_price: text(item.total_price),
      service_id: item.service_id ?? null,
    })),
  };
}

export function emptyEditItem(): EditItem {
  return { key: nextKey++, description: '', quantity: '1.00', unit_price: '0.00', total_price: '0.00' };
}

/** Line totals from quantity × price, then subtotal, tax and total, each with two decimals. */
export function recompute(form: EditForm): EditForm {
  const items = form.items.map((item) => ({ ...item, total_price: fixed(toAmount(item.quantity) * toAmount(item.unit_price)) }));
  const subtotal = roundCents(items.reduce((sum, item) => sum + toAmount(item.total_price), 0));
  const tax = roundCents((subtotal * toAmount(form.tax_rate)) / 100);
  const total = subtotal + tax - toAmount(form.discount_amount);
  return { ...form, items, subtotal: fixed(subtotal), tax_amount: fixed(tax), total_amount: fixed(total) };
}

/** Why the edit cannot be saved, or null. */
export function editProblems(form: EditForm): string | null {
  if (form.items.length === 0) return 'An invoice needs at least one item.';
  return lineProblems(form.items, form.tax_rate, form.discount_amount);
}

/**
 * The update body. A paid invoice may change only its notes and terms; the number never
 * changes and totals are the service's to compute.
 */
export function updateBody(form: EditForm, paid: boolean, version?: number): Record<string, unknown> {
  if (paid) return { notes: form.notes, terms: form.terms, version };
  return {
    version,
    client_id: form.client_id === '' ? null : Number(form.client_id),
    status: form.status,
    issue_date: form.issue_date,
    due_date: form.due_date,
    tax_rate: toAmount(form.tax_rate),
    discount_amount: toAmount(form.discount_amount),
    currency: form.currency,
    notes: form.notes,
    terms: form.terms,
    items: form.items.map((item, index) => ({
      ...(item.id !== undefined ? { id: item.id } : {}),
      description: item.description.trim(),
      quantity: toAmount(item.quantity),
      unit_price: toAmount(item.unit_price),
      service_id: item.service_id ?? null,
      sort_order: index,
    })),
  };
}
