// The bank accounts' statement lines still unmatched, for the unallocated view: each account
// with such lines, its lines by page, each allocatable.
import { Link } from 'react-router';
import { usePortfolioScope } from '@/core/lib/usePortfolioScope';
import { useResource } from '@/core/lib/useResource';
import { Card, CardContent, CardHeader, CardTitle } from '@/core/ui';
import { ErrorBanner } from '@/core/ui/Feedback';
import { BankLinesTable } from './BankLinesTable';
import { bankApi } from './bankApi';

export function UnmatchedBankLines() {
  const { portfolioId } = usePortfolioScope();
  const accounts = useResource(portfolioId === undefined ? null : () => bankApi.accounts(portfolioId), [portfolioId], {
    errorMessage: 'Failed to load the bank accounts',
  });
  const open = (accounts.data ?? []).filter((a) => a.unmatched_count > 0);
  if (!accounts.error && open.length === 0) return null;
  return (
    <section className="space-y-4" aria-label="Unmatched bank statement lines">
      <ErrorBanner message={accounts.error} />
      {open.map((a) => (
        <Card key={a.id}>
          <CardHeader>
            <CardTitle>
              <Link className="underline-offset-2 hover:underline" to={`/bookkeeping/bank-accounts/${a.id}`}>
                {a.name}
              </Link>{' '}
              — {a.unmatched_count} statement lines to allocate
            </CardTitle>
          </CardHeader>
          <CardContent className="overflow-x-auto">
            <BankLinesTable
              bankAccountId={a.id}
              ledgerAccountId={a.ledger_account_id}
              status="unmatched"
              onAllocated={accounts.reload}
            />
          </CardContent>
        </Card>
      ))}
    </section>
  );
}
