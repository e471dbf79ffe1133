import { Link } from 'react-router';
import { useMutation } from '@/core/lib/useMutation';
import { useResource } from '@/core/lib/useResource';
import { usePortfolioScope } from '@/core/lib/usePortfolioScope';
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from '@/core/ui';
import { ErrorBanner } from '@/core/ui/Feedback';
import { accountLogApi } from '../audit/api';

/** The business's own security rule, an owner's to set: its owners must sign in with two factors. */
export function BusinessSecurityCard() {
  const { portfolioId } = usePortfolioScope();
  const settings = useResource(
    portfolioId === undefined ? null : (signal) => accountLogApi.security(portfolioId, signal),
    [portfolioId],
    { errorMessage: 'Failed to load the security settings' },
  );
  const save = useMutation((on: boolean) => accountLogApi.saveSecurity(portfolioId!, on), [portfolioId], {
    errorMessage: 'Failed to save the security settings',
  });
  const current = settings.data;
  const toggle = async (on: boolean) => {
    const result = await save.run(on);
    if (result.ok) settings.setData(() => result.value);
  };

  return (
    <Card>
      <CardHeader>
        <CardTitle>Business security</CardTitle>
        <CardDescription>When on, an owner without two-factor sign-in must set it up before using this business.</CardDescription>
      </CardHeader>
      <CardContent className="space-y-3">
        <ErrorBanner message={settings.error ?? save.error ?? undefined} />
        <label className="flex items-center gap-2 text-sm">
          <input
            type="checkbox"
            className="h-4 w-4"
            checked={current?.ownersNeedTwoFactor ?? false}
            disabled={!current || save.pending}
            onChange={(e) => void toggle(e.target.checked)}
          />
          Owners must use two-factor sign-in
        </label>
        {current && !current.yourTwoFactor ? (
          <p className="text-sm text-muted-foreground">
            Turn it on for your own account first, under{' '}
            <Link to="/profile" className="text-primary underline">
              your profile
            </Link>
            .
          </p>
        ) : null}
      </CardContent>
    </Card>
  );
}
