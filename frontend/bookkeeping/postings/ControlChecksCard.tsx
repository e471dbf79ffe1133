// The control accounts against their documents, with the documents that make a difference.
import { formatMoney } from '@/core/lib/money';
import { useEntity } from '@/core/lib/useEntity';
import { usePortfolioScope } from '@/core/lib/usePortfolioScope';
import { Card, CardContent, CardHeader, CardTitle } from '@/core/ui';
import { ErrorBanner } from '@/core/ui/Feedback';
import { postingsApi } from './api';

export function ControlChecksCard() {
  const { portfolioId } = usePortfolioScope();
  const loaded = useEntity(
    portfolioId === undefined ? null : ['control-checks', portfolioId],
    portfolioId === undefined ? null : () => postingsApi.controlChecks(portfolioId),
  );
  return (
    <Card>
      <CardHeader>
        <CardTitle>Control accounts</CardTitle>
      </CardHeader>
      <CardContent className="space-y-3 text-sm">
        <ErrorBanner message={loaded.error ?? undefined} />
        {(loaded.data?.checks ?? []).map((check) => (
          <div key={check.key}>
            <p className="font-medium">
              {check.label}:{' '}
              {!check.available
                ? 'no account set in the posting settings'
                : check.balanced
                  ? `${formatMoney(check.account_balance)}, agrees with its documents`
                  : `${formatMoney(check.account_balance)} in the books, ${formatMoney(check.documents_total)} in the documents (difference ${formatMoney(check.difference)})`}
            </p>
            {check.documents.length > 0 && (
              <ul className="list-disc pl-5">
                {check.documents.map((d) => (
                  <li key={`${d.type}-${d.id}`}>
                    {d.type.replace('_', ' ')} {d.number || d.id}: owes {formatMoney(d.expected)}, posted {formatMoney(d.posted)}
                  </li>
                ))}
              </ul>
            )}
          </div>
        ))}
      </CardContent>
    </Card>
  );
}
