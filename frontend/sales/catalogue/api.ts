// The service catalogue: products and their categories (service groups), and their replies.
import { http, seg, withQuery } from '@/core/api';
import { isObject, pickArray, pickObject } from '@/core/lib/reply';
import {
  readPagination,
  toCatalogueEntry,
  toServiceGroup,
  type CatalogueEntry,
  type CurrencyFigure,
  type Pagination,
  type ServiceGroup,
} from './catalogueRules';

type Id = string | number;

const productsPath = (portfolioId: Id) => `/portfolios/${seg(portfolioId)}/products`;
const productPath = (portfolioId: Id, productId: Id) => `${productsPath(portfolioId)}/${seg(productId)}`;
const categoriesPath = (portfolioId: Id) => `${productsPath(portfolioId)}/categories`;
const categoryPath = (portfolioId: Id, categoryId: Id) => `${categoriesPath(portfolioId)}/${seg(categoryId)}`;

export interface EntryQuery {
  page?: number;
  /** Name, description, SKU or group name; the service searches the whole catalogue. */
  search?: string;
  status?: 'active' | 'inactive';
  billing_type?: 'one_off' | 'recurring';
}

export interface GroupBody {
  name: string;
  description: string;
}

export const catalogueApi = {
  groups: {
    list: (portfolioId: Id) => http.request(categoriesPath(portfolioId)),
    create: (portfolioId: Id, body: GroupBody) => http.sendJson('POST', categoriesPath(portfolioId), body),
    update: (portfolioId: Id, categoryId: Id, body: GroupBody) =>
      http.sendJson('PATCH', categoryPath(portfolioId, categoryId), body),
    remove: (portfolioId: Id, categoryId: Id) => http.request(categoryPath(portfolioId, categoryId), { method: 'DELETE' }),
  },
  entries: {
    list: (portfolioId: Id, query: EntryQuery = {}) =>
      http.request(withQuery(productsPath(portfolioId), { page: 1, ...query, search: query.search?.trim() })),
    create: (portfolioId: Id, body: Record<string, unknown>) => http.sendJson('POST', productsPath(portfolioId), body),
    update: (portfolioId: Id, productId: Id, body: Record<string, unknown>) =>
      http.sendJson('PATCH', productPath(portfolioId, productId), body),
    setActive: (portfolioId: Id, productId: Id, active: boolean) =>
      http.sendJson('PUT', productPath(portfolioId, productId), { is_active: active ? 1 : 0 }),
    remove: (portfolioId: Id, productId: Id) => http.request(productPath(portfolioId, productId), { method: 'DELETE' }),
  },
};

export function readGroups(reply: unknown): ServiceGroup[] {
  return pickArray<Record<string, unknown>>(reply, 'data.categories', 'message.categories').map(toServiceGroup);
}

export function readGroup(reply: unknown): ServiceGroup | undefined {
  const raw = pickObject<Record<string, unknown>>(reply, 'data.category', 'message.category');
  return raw ? toServiceGroup(raw) : undefined;
}

export function readEntries(reply: unknown): CatalogueEntry[] {
  return pickArray<Record<string, unknown>>(reply, 'data.products', 'message.products').map(toCatalogueEntry);
}

export function readEntry(reply: unknown): CatalogueEntry | undefined {
  const raw = pickObject<Record<string, unknown>>(reply, 'data.product', 'message.product');
  return raw ? toCatalogueEntry(raw) : undefined;
}

export function readEntryPagination(reply: unknown): Pagination | null {
  return readPagination(pickObject(reply, 'data.pagination', 'message.pagination'));
}

/** The whole catalogue's figures the service counts: how many are active, and prices per currency. */
export interface CatalogueTotals {
  active?: number;
  currencies?: CurrencyFigure[];
}

export function readEntryTotals(reply: unknown): CatalogueTotals {
  const totals = pickObject<Record<string, unknown>>(reply, 'data.summary', 'message.summary');
  if (!totals) return {};
  const active = Number(totals.active ?? totals.active_count);
  const rows = pickArray<unknown>(totals, 'currencies', 'by_currency');
  const currencies = rows.filter(isObject).map((row) => ({
    currency: String(row.currency || 'ZAR'),
    count: Number(row.count) || 0,
    total: Number(row.total) || 0,
    average: Number(row.average) || 0,
  }));
  return {
    active: Number.isFinite(active) ? active : undefined,
    currencies: currencies.length ? currencies : undefined,
  };
}
