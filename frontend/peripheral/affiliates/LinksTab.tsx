import { errorMessage } from '@/core/api';
import { formatDateTime } from '@/core/lib/dates';
import { useMutation } from '@/core/lib/useMutation';
import { toast } from '@/core/lib/toast';
import { Button, Card, CardContent, CardDescription, CardHeader, CardTitle, EmptyState, TableHead } from '@/core/ui';
import { Badge, Skeleton } from '@/core/ui/Feedback';
import { affiliatesApi } from './api';
import { payloadOf, rowShareUrl, type AffiliateLink } from './affiliateRules';
import { copyLink } from './share';

export function LinksTab({
  links,
  loading,
  linkBase,
  onChanged,
}: {
  links: AffiliateLink[];
  loading: boolean;
  linkBase: string;
  onChanged: () => void;
}) {
  const create = useMutation(affiliatesApi.createAffiliateLink);
  const generate = async () => {
    const result = await create.run();
    if (!result.ok) {
      if (result.error !== undefined)
        toast({
          title: 'Failed to generate link',
          description: errorMessage(result.error, 'Please try again'),
          variant: 'destructive',
        });
      return;
    }
    const code = payloadOf<{ code?: string }>(result.value).code;
    toast({ title: 'Affiliate link generated', description: `Code: ${code || 'generated'}` });
    onChanged();
  };

  return (
    <div className="space-y-4">
      <Card>
        <CardHeader>
          <CardTitle>Generate Affiliate Link</CardTitle>
          <CardDescription>No input needed — a unique code will be created for you.</CardDescription>
        </CardHeader>
        <CardContent>
          <Button onClick={generate} disabled={create.pending}>
            Generate link
          </Button>
        </CardContent>
      </Card>
      <Card>
        <CardHeader>
          <CardTitle>Your Links</CardTitle>
        </CardHeader>
        <CardContent className="overflow-x-auto">
          <table className="w-full text-sm">
            <TableHead columns={['Code', 'Share address', 'Clicks', 'Conversions', 'Status', 'Created', 'Actions']} />
            <tbody>
              {loading && links.length === 0
                ? Array.from({ length: 5 }, (_, i) => (
                    <tr key={i}>
                      <td colSpan={7} className="px-4 py-2">
                        <Skeleton className="h-6 w-full" />
                      </td>
                    </tr>
                  ))
                : links.map((link) => (
                    <tr key={link.code} className="border-b border-border last:border-0">
                      <td className="px-4 py-3 font-mono">{link.code}</td>
                      <td className="px-4 py-3">
                        <span className="break-all font-mono text-xs" data-testid={`share-address-${link.code}`}>
                          {rowShareUrl(link, linkBase)}
                        </span>
                      </td>
                      <td className="px-4 py-3">{link.clicks ?? 0}</td>
                      <td className="px-4 py-3">{link.conversions ?? 0}</td>
                      <td className="px-4 py-3">
                        <Badge tone={link.active === false ? 'muted' : 'success'}>
                          {link.active === false ? 'Inactive' : 'Active'}
                        </Badge>
                      </td>
                      <td className="px-4 py-3">{formatDateTime(link.created_at, '-')}</td>
                      <td className="px-4 py-3">
                        <Button
                          size="sm"
                          variant="outline"
                          onClick={() => copyLink(rowShareUrl(link, linkBase))}
                          aria-label={`Copy link ${link.code}`}
                        >
                          Copy
                        </Button>
                      </td>
                    </tr>
                  ))}
            </tbody>
          </table>
          {!loading && links.length === 0 ? <EmptyState title="No links yet. Create your first one above." /> : null}
        </CardContent>
      </Card>
    </div>
  );
}
