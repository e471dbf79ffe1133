import { useState } from 'react';
import { useAuth } from '@/core/auth/AuthState';
import { useDebouncedValue } from '@/core/lib/useDebouncedValue';
import { useResource } from '@/core/lib/useResource';
import { ledgerApi, readTransactionPage, type TransactionQuery } from '../api';

export type ListKind = 'all' | 'allocated' | 'unallocated';

/**
 * Page, size, dates, search and status of a transaction list, and the page they load. A new
 * portfolio or filter starts from an empty list, so a failed load never shows another
 * portfolio's rows.
 */
export function useTransactionList(kind: ListKind) {
  const { currentPortfolio } = useAuth();
  const portfolioId = currentPortfolio?.id;
  const [page, setPage] = useState(1);
  const [perPage, setPerPageState] = useState(25);
  const [range, setRangeState] = useState({ from: '', to: '' });
  const [searchText, setSearchText] = useState('');
  const search = useDebouncedValue(searchText, 400);
  const [status, setStatusState] = useState('');
  const [lastSearch, setLastSearch] = useState(search);
  if (search !== lastSearch) {
    setLastSearch(search);
    setPage(1);
  }

  const filter: Omit<TransactionQuery, 'page' | 'per_page'> = {
    status: kind === 'all' ? status : kind,
    start_date: range.from,
    end_date: range.to,
    search: search.trim(),
  };
  const list = useResource(
    portfolioId === undefined
      ? null
      : async (signal) =>
          readTransactionPage(await ledgerApi.transactions(portfolioId, { ...filter, page, per_page: perPage }, signal)),
    [portfolioId, page, perPage, range.from, range.to, search, status],
    { errorMessage: 'Failed to load transactions' },
  );

  return {
    portfolioId,
    list,
    filter,
    page,
    setPage,
    perPage,
    setPerPage: (size: number) => {
      setPerPageState(size);
      if (kind === 'all') setPage(1);
    },
    range,
    setRange: (next: { from: string; to: string }) => {
      setRangeState(next);
      setPage(1);
    },
    searchText,
    setSearchText,
    status,
    setStatus: (next: string) => {
      setStatusState(next);
      setPage(1);
    },
  };
}

export type TransactionList = ReturnType<typeof useTransactionList>;
